/*
 * Finds the series' paths in SVG text with a regular expression, which needs the path right after
 * its group tag.
 */
#include "svgseries.h"

#include <regex>

std::vector<std::string> seriesPaths(const std::string& svg)
{
    static const std::regex LINE("<g class=\"series\"[^>]*>\n<path d=\"([^\"]*)\"");
    std::vector<std::string> paths;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), LINE); it != std::sregex_iterator();
         ++it)
        paths.push_back((*it)[1]);
    return paths;
}
