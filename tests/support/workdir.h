#ifndef TALLYVOLT_TEST_WORKDIR_H
#define TALLYVOLT_TEST_WORKDIR_H

#include <cstddef>
#include <string>

#include "testfiles.h"

// A fresh working directory for one run of the program, holding a copy of
// the help file as a user's would. Removed with all it holds.
class WorkDir : public TempDir {
public:
    WorkDir();

    // The content of a file in it; empty when there is none.
    std::string read(const std::string& sName) const;
    bool has(const std::string& sName) const;
    size_t fileCount() const;
};

#endif
