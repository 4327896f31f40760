#ifndef TALLYVOLT_TEST_TEXTPARTS_H
#define TALLYVOLT_TEST_TEXTPARTS_H

#include <cstddef>
#include <string>
#include <vector>

// A text's lines, without their line feeds; a last line without one counts.
std::vector<std::string> linesOf(const std::string& text);
// How many lines end in text (a last line without a line feed does not).
int countLines(const std::string& text);
// How often part stands in text, overlapping ones each counted.
std::size_t occurrences(const std::string& text, const std::string& part);

#endif
