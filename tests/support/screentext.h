#ifndef TALLYVOLT_TEST_SCREENTEXT_H
#define TALLYVOLT_TEST_SCREENTEXT_H

#include <string>

// What a terminal of the given width shows after the output it was sent:
// its lines, each without trailing blanks, joined by "\n", with none after
// the last. Wine's console host draws the Windows console on a Unix
// terminal with a few controls (cursor moves, erasing, line ends,
// backspace) instead of the bytes the program wrote; these are carried
// out, while colours and cursor visibility show nothing. Nothing scrolls
// away: the first line stays the first.
std::string screenText(const std::string& output, int iColumns = 80);

#endif
