/*
 * Checks JSON text by running jq on it through the shell. queryJson() puts the input into a
 * temporary file and collects what jq prints; expectJsonMeterLines() builds on it and compares the
 * results line by line.
 */
#include "jsonquery.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "testfiles.h"
#include "textparts.h"

JsonQuery queryJson(const std::string& sFilter, const std::string& sInput)
{
    JsonQuery result;
    if (sFilter.find('\'') != std::string::npos)
        return result;
    TempDir dir("jq");
    const std::string sFile = dir.file("input.json");
    std::ofstream(sFile, std::ios::binary) << sInput;
    // The filter stands in single quotes, so one inside it would end the quoting. Error messages
    // of jq join the output, where the failed assertion below shows them.
    const std::string sCommand = "jq -c '" + sFilter + "' < '" + sFile + "' 2>&1";
    FILE* pPipe = ::popen(sCommand.c_str(), "r");
    if (pPipe == nullptr)
        return result;
    char sBuffer[4096];
    std::size_t n;
    while ((n = std::fread(sBuffer, 1, sizeof sBuffer, pPipe)) > 0)
        result.sOut.append(sBuffer, n);
    const int iWait = ::pclose(pPipe);
    result.iStatus = iWait != -1 && WIFEXITED(iWait) ? WEXITSTATUS(iWait) : -1;
    return result;
}

bool jsonQueryAvailable()
{
    return std::system("jq --version > /dev/null 2>&1") == 0;
}

void expectJsonMeterLines(const std::string& sText, std::size_t nLines, const std::string& sMeters)
{
    // One result per line: each line is a whole document.
    const JsonQuery q = queryJson(
        "[.n, (.meters[] | [.port, .value, .unit, .current, .info, .overload])]", sText);
    ASSERT_EQ(q.iStatus, 0) << q.sOut;
    const std::vector<std::string> results = linesOf(q.sOut);
    ASSERT_EQ(results.size(), nLines);
    // Numbers start at 1: the result at index 0 must begin with "[1,".
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], "[" + std::to_string(i + 1) + "," + sMeters + "]");
}
