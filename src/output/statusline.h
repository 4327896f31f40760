#ifndef TALLYVOLT_STATUSLINE_H
#define TALLYVOLT_STATUSLINE_H

#include <string>

// The console line under the cursor: a spinner while ports are probed, and
// a return to the start of the line before the next text overwrites it.

// 8 blanks then 80 backspaces on standard output; no line end, no flush.
void carriageReturn();
// What carriageReturn writes.
const std::string& carriageReturnText();
// Whether the search is drawn as a status line, the spinner turning
// behind the search text and the text wiped by a return to the line's
// start: only when standard output and standard error are both a console.
// A file or a pipe would keep every backspace and spinner step. Found out
// at the first call; set by whoever knows better (the tests).
bool statusLineDrawn();
void setStatusLineDrawn(bool bDrawn);
// What follows the search text when the search is over: a return to the
// line's start where the status line is drawn, else a line end.
void endStatusLine();
// The next of | / - \ ; the first call gives '/'.
char progresschar();
// Turns the spinner one step on standard error (backspace, character).
void turnSpinner();

#endif
