// The log file's own fate during a run, in the ways Linux allows: a file
// that is open can be deleted, replaced or lose its folder there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "apperror.h"
#include "caughterror.h"
#include "scriptedloop.h"
#include "testfiles.h"

// A log file that is deleted, replaced or loses its folder during the run
// still takes every write; the loop must notice that its lines go nowhere.
TEST_F(ScriptedLoop, LogFileThatIsGoneEndsTheRunWithWriteError)
{
    const struct {
        const char* sCase;
        void (*vanish)(const std::string& sDir, const std::string& sFile);
    } cases[] = {
        {"deleted", [](const std::string&, const std::string& sFile) { unlink(sFile.c_str()); }},
        {"replaced",
         [](const std::string& sDir, const std::string& sFile) {
             std::ofstream(sDir + "/other") << "x";
             rename((sDir + "/other").c_str(), sFile.c_str());
         }},
        {"folder removed",
         [](const std::string& sDir, const std::string& sFile) {
             unlink(sFile.c_str());
             rmdir(sDir.c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        TempDir dir("log");
        const std::string sFile = dir.file("log.txt");
        LogFile file;
        file.open(sFile);
        RunSettings fileSettings;
        std::strcpy(fileSettings.sLineFormat, "{#v(.1)}");
        fileSettings.bFileoutput = true;
        std::strcpy(fileSettings.sFilenameBuffer, sFile.c_str());
        meters.clear();
        meterList.clear();
        addMeters({"0.0"});
        script = {{at(0), {"1.5"}}, {at(1), {"2.5"}}, {at(2), {"3.5"}}};
        iPass = 0;
        tClock = T0;
        const std::string sVanish = dir.path();
        LoopHooks hooks = scriptHooks();
        auto stop = hooks.stopRequested;
        hooks.stopRequested = [&, stop] {
            if (iPass == 1)
                c.vanish(sVanish, sFile);
            return stop();
        };
        screen = std::make_shared<ConsoleCapture>();
        hooks.console = screen;
        MeasureLoop loop(fileSettings, meterList, file, hooks);
        EXPECT_EQ(catchCode([&] { loop.run(); }).iCode, ERR_LOGFILE_WRITE);
        // The line the file did not keep is not shown either.
        EXPECT_EQ(screen->out(), "1.5\n");
        EXPECT_EQ(iPass.load(), 2u);
    }
}

TEST_F(ScriptedLoop, LogFileThatStaysIsWatchedWithoutComplaint)
{
    TempDir dir("log");
    const std::string sFile = dir.file("log.txt");
    LogFile file;
    file.open(sFile);
    settings.bFileoutput = true;
    std::strcpy(settings.sFilenameBuffer, sFile.c_str());
    setLineFormat("{#v(.1)}");
    addMeters({"0.0"});
    script = {{at(0), {"1.5"}}, {at(1), {"2.5"}}};
    tClock = T0;
    MeasureLoop loop(settings, meterList, file, scriptHooks());
    loop.run();
    file.close();
    EXPECT_EQ(readFile(sFile), "1.5\n2.5\n");
}

