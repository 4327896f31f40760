#include "jsonquery.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "testfiles.h"

JsonQuery queryJson(const std::string& sFilter, const std::string& sInput)
{
    JsonQuery result;
    if (sFilter.find('\'') != std::string::npos)
        return result;
    TempDir dir("jq");
    const std::string sFile = dir.file("input.json");
    std::ofstream(sFile, std::ios::binary) << sInput;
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
