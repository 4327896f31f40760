#ifndef TALLYVOLT_TEST_SVGSERIES_H
#define TALLYVOLT_TEST_SVGSERIES_H

#include <string>
#include <vector>

// The d attribute of each series' line in a chart, in the order drawn: a
// gap in a series is a move ("M") inside its path.
std::vector<std::string> seriesPaths(const std::string& svg);

#endif
