/*
 * Answers the system-dependent command-line questions for Windows, where ports have no paths, so
 * the path lookups give fixed "none" results.
 */
#include "commandline.h"

#include <cstring>

const char* systemName()
{
    return "Windows";
}

bool isHelpWord(const char* pWord)
{
    return std::strcmp(pWord, "/?") == 0;
}

// Windows names its ports COMn alone.
bool isDevicePathWord(const char*)
{
    return false;
}

int devicePathPort(const std::string&)
{
    return 0;
}

std::string portDevice(int)
{
    return {};
}
