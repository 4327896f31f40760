#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "statusline.h"
#include "streamcapture.h"

namespace {

const std::string CYCLE = "|/-\\";

char successor(char c)
{
    return CYCLE[(CYCLE.find(c) + 1) % CYCLE.size()];
}

}  // namespace

TEST(CarriageReturn, WritesEightBlanksAndEightyBackspacesUnflushedOnOutputOnly)
{
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    carriageReturn();
    EXPECT_EQ(out.text(), std::string(8, ' ') + std::string(80, '\b'));
    EXPECT_EQ(err.text(), "");
}

TEST(Progresschar, TurnsThroughBarSlashHyphenBackslash)
{
    // The position carries over from earlier calls in this process, so the
    // cycle is checked from wherever it stands.
    char cLast = progresschar();
    ASSERT_NE(CYCLE.find(cLast), std::string::npos);
    for (int i = 0; i < 8; ++i) {
        const char c = progresschar();
        EXPECT_EQ(c, successor(cLast)) << "call " << i;
        cLast = c;
    }
}

TEST(StatusLine, SpinnerTurnsOneStepOnTheErrorStream)
{
    const char cBefore = progresschar();
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);

    turnSpinner();
    turnSpinner();

    const char c1 = successor(cBefore);
    const char c2 = successor(c1);
    EXPECT_EQ(err.text(), (std::string{'\b', c1, '\b', c2}));
    EXPECT_EQ(out.text(), "");
}

// A file or a pipe behind standard output keeps every byte: the search
// text ends in a line end there, and the spinner draws nothing.
TEST(StatusLine, NotDrawnWithoutAConsoleLeavesNoBackspaces)
{
    const bool bDrawn = statusLineDrawn();
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);

    setStatusLineDrawn(false);
    endStatusLine();
    EXPECT_EQ(out.text(), "\n");
    EXPECT_EQ(err.text(), "");

    setStatusLineDrawn(true);
    endStatusLine();
    EXPECT_EQ(out.text(), "\n" + std::string(8, ' ') + std::string(80, '\b'));
    setStatusLineDrawn(bDrawn);
}
