#ifndef TALLYVOLT_STATUSLINE_H
#define TALLYVOLT_STATUSLINE_H

#include <iostream>
#include <string>

// The console line under the cursor: a spinner while ports are probed, and
// a return to the start of the line before the next text overwrites it.

// 8 blanks then 80 backspaces on out (standard output unless the line's
// text goes elsewhere); no line end, no flush.
void carriageReturn(std::ostream& out = std::cout);
// What carriageReturn writes.
const std::string& carriageReturnText();
// Whether the search is drawn as a status line, the spinner turning on
// the error stream behind the search text on text, and the text wiped by
// a return to the line's start: only when both are a console. A file or a
// pipe would keep every backspace and spinner step.
bool statusLineDrawn(const std::ostream& text = std::cout);
// Whether -s draws each data line over the one before: whenever standard
// output is a console, wherever the error stream goes.
bool linesDrawnInPlace();
// Set by whoever knows better (the tests): both of the above as if the
// streams were consoles, or as if they were not.
void setStatusLineDrawn(bool bDrawn);
// What follows the search text on text when the search is over: a return
// to the line's start where the status line is drawn, else a line end.
void endStatusLine(std::ostream& text = std::cout);
// The next of | / - \ ; the first call gives '/'.
char progresschar();
// Turns the spinner one step on standard error (backspace, character).
void turnSpinner();

#endif
