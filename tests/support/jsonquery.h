#ifndef TALLYVOLT_TEST_JSONQUERY_H
#define TALLYVOLT_TEST_JSONQUERY_H

#include <cstddef>
#include <string>

// JSON read by a parser of its own, jq: the test sees what a program that
// takes the lines would see, not what a string comparison guesses.
struct JsonQuery {
    // jq's exit status: 0 when every document of the input parsed and the
    // filter ran; -1 when jq could not be run.
    int iStatus = -1;
    // What the filter gave, one compact result a line.
    std::string sOut;
};

// Runs `jq -c FILTER` over sInput, a sequence of JSON documents (one a
// line, as the program writes them). sFilter must not hold a single quote.
JsonQuery queryJson(const std::string& sFilter, const std::string& sInput);

// Whether jq is there to be run; a test that needs it skips otherwise.
bool jsonQueryAvailable();

// The data lines of sText, nLines of them, as the parser reads them: line
// i holds n = i and its meters, each [port, value, unit, current, info,
// overload]; sMeters is their compact JSON, comma-separated. A fatal
// failure when jq fails or gives another count of results.
void expectJsonMeterLines(const std::string& sText, std::size_t nLines,
                          const std::string& sMeters);

#endif
