/*
 * Splits and counts text for test assertions.
 */
#include "textparts.h"

#include <algorithm>

#include <sstream>

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string sLine; std::getline(in, sLine);)
        lines.push_back(sLine);
    return lines;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Searching on from pos + 1 finds overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

int countLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
