#ifndef TALLYVOLT_COMMANDLINE_H
#define TALLYVOLT_COMMANDLINE_H

#include <string>

// The words of the command line whose meaning depends on the system the
// program was built for; commandline_posix.cpp or commandline_win32.cpp.

// The system's name, as --version shows it.
const char* systemName();

// A word that asks for the help as --help does ("/?" on Windows).
bool isHelpWord(const char* pWord);

// A word that names a serial device by its path ("/dev/..." on Linux; none
// on Windows).
bool isDevicePathWord(const char* pWord);

// The number of the port whose device sPath leads to, links followed: a
// device of the fixed table, or with TALLYVOLT_PORTS the device that an
// entry of that folder leads to. 0 when it leads to none of them.
int devicePathPort(const std::string& sPath);

// The device that port n stands for, every link followed ("/dev/ttyUSB0");
// empty where a port has no path (Windows) or when it leads nowhere.
std::string portDevice(int iPort);

#endif
