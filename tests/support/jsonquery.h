#ifndef TALLYVOLT_TEST_JSONQUERY_H
#define TALLYVOLT_TEST_JSONQUERY_H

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

#endif
