#ifndef TALLYVOLT_TEST_OPTIONSOUTCOME_H
#define TALLYVOLT_TEST_OPTIONSOUTCOME_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "runsettings.h"

// Reading a command line and what comes of it, for the tables of the
// options tests (the common ones and those of each system).

namespace {

int iHelpShown = 0;

void countHelp()
{
    ++iHelpShown;
}

// A command line as main receives it: writable words, program name first.
struct Words {
    explicit Words(const std::vector<std::string>& args) : words(args)
    {
        words.insert(words.begin(), "tallyvolt");
        for (std::string& sWord : words)
            argv.push_back(&sWord[0]);
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }

    std::vector<std::string> words;
    std::vector<char*> argv;
};

struct Outcome {
    CommandRequest request = CommandRequest::RUN;
    int iHelp = 0;
    std::vector<std::string> ports;
    int intervall = 1;
    bool bChangeOnly = false;
    bool bSingleLine = false;
    std::string sFilename;
    std::string sHeader = DEFAULT_HEADER_FORMAT;
    std::string sLine = DEFAULT_LINE_FORMAT;
};

Outcome readWords(const std::vector<std::string>& args)
{
    Words line(args);
    RunSettings settings;
    Outcome got;
    iHelpShown = 0;
    const std::vector<char*> argvBefore = line.argv;
    const CommandLine read = readCommandLine(line.argc(), line.argv.data(), settings, countHelp);
    // Read in place: a parser that reorders the words would make the
    // port words' order depend on the platform.
    EXPECT_EQ(line.argv, argvBefore);
    // The silent look for --help and --version finds what the reading does.
    const CommandRequest info = infoRequest(line.argc(), line.argv.data());
    EXPECT_EQ(line.argv, argvBefore);
    EXPECT_EQ(info, read.request == CommandRequest::REJECTED ? CommandRequest::RUN : read.request);
    got.request = read.request;
    got.ports = read.portWords;
    got.iHelp = iHelpShown;
    got.intervall = settings.intervall;
    got.bChangeOnly = settings.bChangeOnly;
    got.bSingleLine = settings.bSingleLine;
    got.sFilename = settings.sFilenameFormat;
    got.sHeader = settings.sHeaderFormat;
    got.sLine = settings.sLineFormat;
    return got;
}

// An outcome that differs from the defaults by what change does to it.
template <typename Change>
Outcome with(Change change)
{
    Outcome o;
    change(o);
    return o;
}

struct OptionsCase {
    std::vector<std::string> args;
    Outcome want;
};

inline void expectOutcomes(const std::vector<OptionsCase>& cases)
{
    for (const OptionsCase& c : cases) {
        std::string sArgs;
        for (const std::string& s : c.args)
            sArgs += " " + s;
        SCOPED_TRACE("tallyvolt" + sArgs);
        const Outcome got = readWords(c.args);
        EXPECT_EQ(got.request, c.want.request);
        EXPECT_EQ(got.iHelp, c.want.iHelp);
        EXPECT_EQ(got.ports, c.want.ports);
        EXPECT_EQ(got.intervall, c.want.intervall);
        EXPECT_EQ(got.bChangeOnly, c.want.bChangeOnly);
        EXPECT_EQ(got.bSingleLine, c.want.bSingleLine);
        EXPECT_EQ(got.sFilename, c.want.sFilename);
        EXPECT_EQ(got.sHeader, c.want.sHeader);
        EXPECT_EQ(got.sLine, c.want.sLine);
    }
}

}  // namespace

#endif
