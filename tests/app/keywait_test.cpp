// When the end of a run waits for a key: only for a double click.

#include <gtest/gtest.h>

#include "keywait.h"

namespace {

TEST(KeyWait, OnlyADoubleClickedRunThatDoesNotEndByItselfWaits)
{
    struct Case {
        bool bAlone;
        const char* pParent;
        bool bEndsByItself;
        bool bWaits;
    };
    const Case cases[] = {
        {true, "explorer.exe", false, true},
        {true, "EXPLORER.EXE", false, true},
        {true, "C:\\Windows\\Explorer.exe", false, true},
        // A shortcut with --duration, --count or --quiet: nobody sits there.
        {true, "explorer.exe", true, false},
        // A console shared with a command interpreter.
        {false, "explorer.exe", false, false},
        {false, "cmd.exe", false, false},
        // Another program's own console: the Task Scheduler, `start`, a script.
        {true, "svchost.exe", false, false},
        {true, "taskeng.exe", false, false},
        {true, "cmd.exe", false, false},
        {true, "powershell.exe", false, false},
        {true, "myexplorer.exe", false, false},
        {true, "explorer.exe.bak", false, false},
        // The parent is gone (or, under Wine, was no Windows program).
        {true, "", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyWaitAtEnd(c.bAlone, c.pParent, c.bEndsByItself), c.bWaits)
            << c.bAlone << " " << c.pParent << " " << c.bEndsByItself;
}

}  // namespace
