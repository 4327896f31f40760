#ifndef TALLYVOLT_LOGFILE_H
#define TALLYVOLT_LOGFILE_H

#include <cstdint>
#include <string>

// The run's log file. Opening empties it; every line after that is
// appended, so that a rotation that copies the file and truncates it in
// place leaves no hole before the next line. Each line is written through
// at once, with the system's line end, also where the line itself holds
// a line feed (a template's "\n"). A failure raises AppCodeError: at
// the open ERR_LOGFILE_OPEN with the file's name and the system's reason on
// a second line, at a write ERR_LOGFILE_WRITE, also when the open file has
// been deleted (its lines would go nowhere). A line the file took only in
// part (a full disk) is cut off again before the error, so the file ends
// with its last whole line and its readers read it to the end. A file renamed or moved while
// it is open is still the log. Closed by its destructor.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // sName is code page 850, as the templates make it. A pipe without a
    // reader is refused at once rather than waited for. sStart goes to the
    // start of the emptied file (a byte-order mark), once: a rotation
    // that truncates the file later gets lines only.
    void open(const std::string& sName, const std::string& sStart = "");
    bool isOpen() const { return hFile != NO_FILE; }
    void writeLine(const std::string& sText);
    void close();

private:
    static constexpr std::intptr_t NO_FILE = -1;

    // The system's side, one file per system. openFile gives NO_FILE and
    // the system's error code when it fails.
    static std::intptr_t openFile(const std::string& sName, int& iSystemError);
    // Why the system refused the file, as a German sentence.
    static std::string refusalReason(const std::string& sName, int iSystemError);
    // nDone: how many bytes went in, also when it fails.
    bool writeAll(const std::string& sBytes, std::size_t& nDone);
    // Takes the last nBytes off the end of a regular file.
    void cutBack(std::size_t nBytes);
    bool fileDeleted() const;
    void closeFile();

    std::intptr_t hFile = NO_FILE;
};

// What ends a line in the log, and a row inside one: the system's own
// line end.
extern const char LOG_LINE_END[];

#endif
