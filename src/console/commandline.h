#ifndef TALLYVOLT_COMMANDLINE_H
#define TALLYVOLT_COMMANDLINE_H

#include <string>
#include <vector>

// The words of the command line whose meaning depends on the system the
// program was built for; commandline_posix.cpp or commandline_win32.cpp.

// The words of the command line as texts of the program, in code page 850.
// Windows hands a program its command line in the ANSI code page (1252 in
// Germany), in which "°" and "ß" are other bytes and an Omega is lost
// without a word; the words are therefore read in UTF-16 there and
// converted, each character that code page 850 lacks becoming '?'. On
// Linux they are argv as it came.
class ProgramWords {
public:
    ProgramWords(int argc, char* argv[]);
    ProgramWords(const ProgramWords&) = delete;
    ProgramWords& operator=(const ProgramWords&) = delete;

    int argc() const { return static_cast<int>(texts.size()); }
    // NUL-terminated texts, ended by a null pointer as argv is; the option
    // parser may reorder them.
    char** argv() { return pointers.data(); }
    // How many characters became '?'.
    int replaced() const { return iReplaced; }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    int iReplaced = 0;
};

// The command line's words as the system holds them, converted as above;
// iReplaced counts the characters that became '?'.
std::vector<std::string> systemWords(int argc, char* argv[], int& iReplaced);

// One line on the error stream that says how many characters of the
// command line became '?'; nothing when none did.
void warnOfReplacedCharacters(const ProgramWords& words);

// The system's name, as --version shows it.
const char* systemName();

// A word that asks for the help as --help does ("/?" on Windows).
bool isHelpWord(const char* pWord);

// A word that names a serial device by its path (on Linux any word with a
// '/', "/dev/ttyUSB0" or "./meter"; none on Windows).
bool isDevicePathWord(const char* pWord);

// The number of the port whose device sPath leads to, links followed: a
// device of the fixed table, or with TALLYVOLT_PORTS the device that an
// entry of that folder leads to. 0 when it leads to none of them.
int devicePathPort(const std::string& sPath);

// The device that port n stands for, every link followed ("/dev/ttyUSB0");
// empty where a port has no path (Windows) or when it leads nowhere.
std::string portDevice(int iPort);

#endif
