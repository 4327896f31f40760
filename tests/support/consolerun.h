#ifndef TALLYVOLT_TEST_CONSOLERUN_H
#define TALLYVOLT_TEST_CONSOLERUN_H

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

// The program running in a console of its own: a new session whose
// controlling terminal is a fresh pseudo-terminal, standard input, output
// and error all on it, as in a terminal window. The test plays the user on
// the master side and keeps the slave open too, to look at the terminal's
// settings and at what waits unread in its input.
//
// Output processing keeps everything but ONLCR, so what the test reads is
// exactly the bytes the program wrote ("\n" stays "\n").

// How the program is started.
struct ConsoleCommand {
    std::string sFile;               // the file executed
    std::vector<std::string> words;  // argv[0] and what precedes the arguments
    std::vector<std::string> env;    // the whole environment
    // A file in the working directory that takes standard output instead
    // of the console; empty for none.
    std::string sStdoutFile;
    // A test run as root starts the program as the user nobody (see
    // unprivilegedUser); other users are unprivileged already.
    bool bUnprivileged = false;
};

class ConsoleRun {
public:
    // Starts the command with args after its words, in workDir. typedAhead
    // is typed before the program starts.
    ConsoleRun(const ConsoleCommand& command, const std::vector<std::string>& args,
               const std::string& sWorkDir, const std::string& sTypedAhead = "");
    // Kills the program if it still runs.
    ~ConsoleRun();
    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;

    // Reads the console until its whole output holds text, at most
    // timeoutMs; true when it does.
    bool waitFor(const std::string& text, int timeoutMs);
    // The same for any test of the whole output.
    bool waitUntil(const std::function<bool(const std::string&)>& done, int timeoutMs);
    // Everything the program has written to the console so far.
    const std::string& output() const { return sOutput; }
    // Keys typed on the keyboard.
    void type(const std::string& keys);
    void signal(int sig);
    // The process started; it leads the console's session.
    pid_t processId() const { return pid; }
    // Waits for the end of the program, reading the console meanwhile;
    // the wait status, or -1 when it still runs after timeoutMs.
    int waitExit(int timeoutMs);

    termios settingsBefore() const { return tBefore; }
    termios settingsNow() const;
    // What waits unread in the terminal's input, once the program is gone.
    // Changes the terminal's settings: compare them before.
    std::string unreadInput();
    // Puts settings on the terminal, as a shell does when it takes it back.
    void setSettings(const termios& tio);

private:
    void readConsole(int timeoutMs);

    int iMaster = -1;
    int iSlave = -1;
    pid_t pid = -1;
    int iStatus = -1;
    termios tBefore{};
    std::string sOutput;
};

// Whether the program sProgram, started by ConsoleRun with bUnprivileged, is
// kept out of files that only their owner may use; if not, sWhy says why.
bool unprivilegedUser(const std::string& sProgram, std::string& sWhy);

// The terminal settings that matter for a console, compared field by field.
bool sameSettings(const termios& a, const termios& b);

#endif
