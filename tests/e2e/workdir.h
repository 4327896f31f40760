#ifndef TALLYVOLT_TEST_WORKDIR_H
#define TALLYVOLT_TEST_WORKDIR_H

#include <string>

// A fresh working directory for one run of the program, holding a copy of
// the help file as a user's would. Removed with all it holds.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::string& path() const { return sPath; }
    // The content of a file in it; empty when there is none.
    std::string read(const std::string& sName) const;
    bool has(const std::string& sName) const;
    size_t fileCount() const;

private:
    std::string sPath;
};

// The bytes of a file.
std::string readFile(const std::string& sPath);

#endif
