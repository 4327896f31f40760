#ifndef TALLYVOLT_TEST_TESTFILES_H
#define TALLYVOLT_TEST_TESTFILES_H

#include <string>

// The bytes of a file; empty when there is none.
std::string readFile(const std::string& sPath);

// A fresh folder below /tmp, named tallyvolt-<name>-XXXXXX, removed with
// all it holds when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& sName = "tmp");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return sPath; }
    // The path of the entry sName in it.
    std::string file(const std::string& sName) const { return sPath + "/" + sName; }

private:
    std::string sPath;
};

#endif
