/*
 * Runs the start-up steps of the logger one by one: banner, meter search, announcement, template
 * check, opening the log, header and end of run. Pseudo terminals stand in for the serial ports,
 * and StreamCapture takes what reaches std::cout and std::cerr, so texts are compared byte for
 * byte, spinner and backspaces included. The log tests share one order of calls: openLogfile
 * expands the name and sets bFileoutput, writeHeader writes to console and file, endRun closes the
 * file and clears the flag. Failures come either as an AppTextError with its own text or as a
 * code, read by errorText and catchCode.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "apperror.h"
#include "caughterror.h"
#include "comport.h"
#include "discovery.h"
#include "frameencoder.h"
#include "meterports.h"
#include "ptypair.h"
#include "logfile.h"
#include "statusline.h"
#include "startup.h"
#include "streamcapture.h"
#include "testfiles.h"

namespace {

// The search is drawn as on a console, whatever runs the tests.
const bool bStatusLineDrawn = (setStatusLineDrawn(true), true);

// One meter that has shown a frame, on a port that was never opened.
struct OneMeter {
    // The list keeps a pointer to the member meter, so a copied or moved OneMeter would hold a
    // list that still points into the old object. Use it where it was built.
    OneMeter()
    {
        meter.connect(port);
        const Frame frame = encodeFrame(Display{"1.5", "V", "DC", ""});
        meter.setFrame(frame.data());
        meter.setStarttime(std::time(nullptr));
        meterList.push_back(&meter);
    }
    // Declared before the meter, so that it is destroyed after it: the meter was connected to this
    // port.
    ComPort port;
    Meter meter;
    MeterList meterList;
};

}  // namespace

TEST(Startup, BannerIsFiveFramedLinesOf79Characters)
{
    StreamCapture out(std::cout);
    writeBanner(std::cout);
    std::istringstream text(out.text());
    std::vector<std::string> lines;
    for (std::string s; std::getline(text, s);)
        lines.push_back(s);
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& sLine : lines) {
        EXPECT_EQ(sLine.size(), 79u) << sLine;
        EXPECT_EQ(sLine.front(), '*');
        EXPECT_EQ(sLine.back(), '*');
    }
    EXPECT_EQ(lines[0], std::string(79, '*'));
    // The texts are code page 850 bytes, in which \x81 is the u with two dots.
    EXPECT_EQ(lines[1],
              "*              Datenlogger f\x81r Digitalmultimeter DIGITEK DT9062               *");
    EXPECT_EQ(lines[2],
              "*                               Version 1.1                                   *");
    // The fourth line is checked by its frame and margins alone. Star, 14 blanks, 49 characters of
    // text at 15 to 63, 14 blanks and star make 79; the checks on 15 and 63 show that the text
    // fills its space to both ends.
    EXPECT_EQ(lines[3].substr(0, 15), "*" + std::string(14, ' '));
    EXPECT_EQ(lines[3].substr(64), std::string(14, ' ') + "*");
    EXPECT_NE(lines[3][15], ' ');
    EXPECT_NE(lines[3][63], ' ');
    EXPECT_EQ(lines[4], lines[0]);
}

TEST(Startup, AnnouncementNamesTheLogFileOnlyWhenOneIsOpen)
{
    RunSettings settings;
    const std::string sRun = "Messung l\x84uft, Beenden mit beliebiger Taste\n";
    const std::string sStars = std::string(53, '*') + "\n";
    {
        StreamCapture err(std::cerr);
        announceRun(settings);
        EXPECT_EQ(err.text(), sRun + sStars);
    }
    // The announcement needs both the flag and the expanded name in sFilenameBuffer. The template
    // in sFilenameFormat is left alone here and plays no part.
    settings.bFileoutput = true;
    std::strcpy(settings.sFilenameBuffer, "log.txt");
    StreamCapture err(std::cerr);
    announceRun(settings);
    EXPECT_EQ(err.text(), sRun + "Log-Datei: log.txt\n" + sStars);
}

TEST(Startup, ErrorStandsOnALineOfItsOwn)
{
    StreamCapture err(std::cerr);
    reportError("Keine COM-Ports gefunden!");
    // The line end in front keeps the message from running on behind a spinner or a reading that
    // still stands on the console line.
    EXPECT_EQ(err.text(), "\nKeine COM-Ports gefunden!\n");
}

TEST(Startup, NamedPortsAreProbedInTheOrderTyped)
{
    MeterPorts ports;
    ports.add(7);
    ports.add(3);

    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    RunSettings settings;
    MeterSet meters;
    // 7 before 3 is the reverse of the order an unnamed search gives, so the result can only be
    // {7, 3} if the words decide. The second word also shows that lower case is accepted.
    findMeters(settings, {"COM7", "com3"}, meters);
    std::vector<int> found;
    for (const Meter* pMeter : meters.list())
        found.push_back(pMeter->getPort());

    EXPECT_EQ(found, (std::vector<int>{7, 3}));
    EXPECT_TRUE(settings.bComArg);
    const std::string sReturn = std::string(8, ' ') + std::string(80, '\b');
    // The search text and the return to the line's start are written once for each port probed,
    // hence twice for two words.
    EXPECT_EQ(out.text(), "Suche DT-9062  " + sReturn + "Suche DT-9062  " + sReturn);
    // Only the spinner: named ports are not listed.
    EXPECT_EQ(err.text().find("gefunden"), std::string::npos);
}

TEST(Startup, PortThatCannotBeOpenedEndsTheSearchWithItsWord)
{
    MeterPorts ports;
    // COM3 has a meter to find, so an empty list below means that the bad word ended the search
    // before any probe, even where COM3 is named as well.
    ports.add(3);

    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    const struct {
        std::vector<std::string> words;
        const char* pText;
        std::size_t iFound;
    } cases[] = {
        {{"COM9", "COM3"}, "COM9 existiert nicht.", 0},
        {{"COMlog.txt"}, "COMlog.txt existiert nicht.", 0},
        // The second word names a port the first holds for this run, not
        // another program; the ports are checked before any is probed.
        {{"COM3", "COM3"}, "COM3 existiert nicht.\nCOM3 wurde schon genannt.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        RunSettings settings;
        MeterSet meters;
        EXPECT_EQ(errorText<AppTextError>([&] { findMeters(settings, c.words, meters); }),
                  c.pText);
        EXPECT_EQ(meters.list().size(), c.iFound);
    }
}

TEST(Startup, NoPortOrNoMeterRaisesItsCode)
{
    const std::string sReturn = std::string(8, ' ') + std::string(80, '\b');
    const struct {
        const char* pCase;
        bool bSilentPort;
        std::vector<std::string> words;
        int iCode;
        std::string sOut;
    } cases[] = {
        {"search, no ports", false, {}, ERR_NO_PORTS, ""},
        {"search, a port without meter", true, {}, ERR_NO_METER, "Suche DT-9062  " + sReturn},
        {"named port without meter", true, {"COM2"}, ERR_NO_METER, "Suche DT-9062  " + sReturn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        PortDir ports;
        PtyPair pty;
        // Nothing is ever written into this pseudo terminal: COM2 can be opened but delivers no
        // frame, which leads to ERR_NO_METER. Without the link there is no port at all, and the
        // search ends before it writes its text.
        if (c.bSilentPort)
            ports.link(2, pty.slavePath());
        // Missing ports are no news; no port was refused.
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        RunSettings settings;
        MeterSet meters;
        EXPECT_EQ(catchCode([&] { findMeters(settings, c.words, meters); }).iCode, c.iCode);
        EXPECT_EQ(out.text(), c.sOut);
        EXPECT_TRUE(meters.list().empty());
        // The failed probe left the port free.
        if (c.bSilentPort) {
            // A probe that kept the port open would make this second attempt fail.
            EXPECT_TRUE(testComPort(2));
        }
    }
}

// Where the search finds nothing, the ports that were there but refused
// are named above its text, one line per reason.
TEST(Startup, FruitlessSearchNamesTheRefusedPorts)
{
    const std::string sHeld = "COM4, COM5: Der Port wird von einem anderen Programm benutzt.\n";
    const struct {
        const char* pCase;
        bool bSilentPort;
        int iCode;
    } cases[] = {
        {"only refused ports", false, ERR_NO_PORTS},
        {"refused ports and one without meter", true, ERR_NO_METER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        PortDir ports;
        PtyPair silent;
        PtyPair heldFirst;
        PtyPair heldSecond;
        if (c.bSilentPort)
            ports.link(2, silent.slavePath());
        ports.link(4, heldFirst.slavePath());
        ports.link(5, heldSecond.slavePath());
        ComPort holdFirst;
        ComPort holdSecond;
        // Both ports stay open during the search, and that is what gets them refused. They are
        // linked to real terminals, since a port that is missing would not be named in the
        // message.
        ASSERT_TRUE(holdFirst.open(4) && holdSecond.open(5));
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        RunSettings settings;
        MeterSet meters;
        // No words means a search over all ports. The refused ones are collected into one line, as
        // they share a reason, and the usual text of the code follows: "COM4, COM5: ..." and then
        // sError[iCode].
        const CaughtCode caught = catchCode([&] { findMeters(settings, {}, meters); });
        holdFirst.close();
        holdSecond.close();
        EXPECT_EQ(caught.iCode, c.iCode);
        EXPECT_EQ(caught.sText, sHeld + sError[c.iCode]);
    }
}

TEST(Startup, SearchListsTheMetersFoundWithTheirTrailingComma)
{
    MeterPorts ports;
    // Added as 7 and 3 but listed as COM3, COM7: an unnamed search goes by port number.
    ports.add(7);
    ports.add(3);

    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    RunSettings settings;
    MeterSet meters;
    findMeters(settings, {}, meters);
    const std::string sErr = err.text();
    const std::string sList = "DT-9062 gefunden an COM3, COM7, \n";
    // The spinner writes to the same stream ahead of the list, so only the tail is compared. Were
    // the output shorter than the list, the unsigned difference below would wrap round and substr
    // would throw.
    ASSERT_GE(sErr.size(), sList.size());
    EXPECT_EQ(sErr.substr(sErr.size() - sList.size()), sList);
    EXPECT_FALSE(settings.bComArg);
}

// --quiet: the search, named or not, and the announcement say nothing on
// either stream; the meters are found all the same.
TEST(Startup, QuietStartUpWritesNothingButFindsTheMeters)
{
    // The empty set of words is the unnamed search.
    const std::vector<std::vector<std::string>> portWords = {{"COM7", "com3"}, {}};
    for (const auto& words : portWords) {
        SCOPED_TRACE(words.empty() ? "search" : "named");
        // Their frames are there once: each search gets meters of its own.
        MeterPorts ports;
        ports.add(7);
        ports.add(3);
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        RunSettings settings;
        settings.bQuiet = true;
        MeterSet meters;
        findMeters(settings, words, meters);
        announceRun(settings);
        EXPECT_EQ(meters.list().size(), 2u);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(err.text(), "");
    }
}

TEST(Startup, LogFileIsEmptiedAndGetsTheHeader)
{
    TempDir dir("log");
    const std::string sPath = dir.file("log.txt");
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before openLogfile empties the file.
    std::ofstream(sPath) << "old content\n";

    OneMeter one;
    RunSettings settings;
    std::strcpy(settings.sFilenameFormat, sPath.c_str());
    std::strcpy(settings.sHeaderFormat, "Nr.\tWert{\t[#u]}");
    LogFile logfile;
    StreamCapture out(std::cout);
    openLogfile(settings, one.meterList, logfile);
    EXPECT_TRUE(settings.bFileoutput);
    EXPECT_EQ(std::string(settings.sFilenameBuffer), sPath);
    writeHeader(settings, one.meterList, logfile);
    // The file is read back only after endRun has closed it, when nothing can be waiting in a
    // buffer.
    endRun(settings, logfile);

    EXPECT_FALSE(settings.bFileoutput);
    EXPECT_EQ(out.text(), "Nr.\tWert\t[V]\n");
    EXPECT_EQ(readFile(sPath), "Nr.\tWert\t[V]\n");
}

// The byte-order mark that Excel reads a UTF-8 file by, but never before
// JSON lines, which may not have one.
TEST(Startup, Utf8BomStartsTheLogUnlessItHoldsJson)
{
    TempDir dir("log");
    const std::string sPath = dir.file("log.txt");
    OneMeter one;
    const struct {
        bool bBom, bJson;
        const char* pStart;
    } cases[] = {{true, false, "\xEF\xBB\xBF"}, {true, true, ""}, {false, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bBom) + " " + std::to_string(c.bJson));
        RunSettings settings;
        std::strcpy(settings.sFilenameFormat, sPath.c_str());
        settings.bUtf8 = true;
        settings.bUtf8Bom = c.bBom;
        settings.bJson = c.bJson;
        LogFile logfile;
        // No header is written here, so the file holds just what openLogfile put there: three
        // bytes or none. The rounds share one path, and each opening empties it, so a mark from
        // the first round cannot show up in the next.
        openLogfile(settings, one.meterList, logfile);
        endRun(settings, logfile);
        EXPECT_EQ(readFile(sPath), c.pStart);
    }
}

TEST(Startup, SuppressedHeaderWritesNothing)
{
    OneMeter one;
    RunSettings settings;
    LogFile logfile;
    StreamCapture out(std::cout);
    // A minus in first place suppresses the header, whatever follows it.
    for (const char* pHeader : {"-", "-x"}) {
        std::strcpy(settings.sHeaderFormat, pHeader);
        writeHeader(settings, one.meterList, logfile);
    }
    EXPECT_EQ(out.text(), "");
    // JSON lines have no header, whatever the template.
    std::strcpy(settings.sHeaderFormat, DEFAULT_HEADER_FORMAT);
    settings.bJson = true;
    writeHeader(settings, one.meterList, logfile);
    EXPECT_EQ(out.text(), "");
}

TEST(Startup, StarTakesTheBuiltInFileName)
{
    TempDir dir("log");
    char sOldDir[4096];
    ASSERT_NE(getcwd(sOldDir, sizeof sOldDir), nullptr);
    // The built-in name has no folder, so the file lands in the working directory. The old one is
    // restored before the name is checked, as a failed ASSERT leaves the test at once.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    OneMeter one;
    RunSettings settings;
    // The star alone decides: "abc" is dropped, and openLogfile overwrites this template with the
    // built-in one.
    std::strcpy(settings.sFilenameFormat, "*abc");
    LogFile logfile;
    openLogfile(settings, one.meterList, logfile);
    const std::string sName = settings.sFilenameBuffer;
    endRun(settings, logfile);
    ASSERT_EQ(chdir(sOldDir), 0);

    // dt9062_yyyymmdd_hhmmss.txt
    ASSERT_EQ(sName.size(), 26u) << sName;
    // 7 characters of prefix, 8 of date, an underscore, 6 of time and 4 of ending make 26, which
    // puts the underscore at 15 and the ending at 22.
    EXPECT_EQ(sName.substr(0, 7), "dt9062_");
    EXPECT_EQ(sName[15], '_');
    EXPECT_EQ(sName.substr(22), ".txt");
    EXPECT_STREQ(settings.sFilenameFormat, "dt9062_#d(yyyymmdd)_#t(hhmmss).txt");
}

TEST(Startup, LogFileNameMustFitItsBuffer)
{
    TempDir dir("log");
    OneMeter one;
    const std::string sFolder = dir.path() + "/";
    // #t expands to 8 characters: the name grows by 6.
    const struct {
        std::size_t iExpanded;
        bool bAccepted;
    } cases[] = {{32767, true}, {32768, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iExpanded);
        // The template is 6 shorter than the name it gives: for 32768 it has 32762 characters and
        // fits its own buffer. The limit is thus crossed by the expansion alone.
        const std::string sFormat =
            sFolder + std::string(c.iExpanded - sFolder.size() - 8, 'x') + "#t";
        ASSERT_LT(sFormat.size(), RunSettings::FILENAME_SIZE);
        RunSettings settings;
        std::strcpy(settings.sFilenameFormat, sFormat.c_str());
        LogFile logfile;
        std::string sError;
        const CaughtCode refused = catchCode([&] {
            // Two catchers, one inside the other: a name too long is a text error and ends up in
            // sError. A refusal by the system carries a code, passes the inner one and leaves
            // sError empty.
            sError = errorText<AppTextError>([&] { openLogfile(settings, one.meterList, logfile); });
        });
        if (c.bAccepted) {
            // Passed on whole: a name part this long only the system refuses.
            EXPECT_EQ(sError, "");
            EXPECT_EQ(std::strlen(settings.sFilenameBuffer), c.iExpanded);
            EXPECT_EQ(refused.iCode, ERR_LOGFILE_OPEN);
        } else {
            // The literal is split because the c would otherwise be read as a further digit of
            // \x94.
            EXPECT_EQ(sError, "Name der Log-Datei zu lang (h\x94" "chstens 32767 Zeichen).");
            EXPECT_FALSE(settings.bFileoutput);
        }
    }
}

// Below the usual text: the file's name and why it cannot be had.
TEST(Startup, LogFileThatCannotBeOpenedRaisesCode1WithNameAndReason)
{
    TempDir dir("log");
    const struct {
        std::string sName;
        std::string sReason;
    } cases[] = {
        {"/nonexistent-folder/log.txt", "Der Ordner existiert nicht."},
        {"/dev/null/log.txt", "Der Ordner existiert nicht."},
        {dir.path(), "Das ist ein Ordner."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        OneMeter one;
        RunSettings settings;
        std::strcpy(settings.sFilenameFormat, c.sName.c_str());
        LogFile logfile;
        // A path that leads through something other than a folder, as /dev/null/log.txt does, gets
        // the same reason as a missing folder.
        const CaughtCode caught =
            catchCode([&] { openLogfile(settings, one.meterList, logfile); });
        EXPECT_EQ(caught.iCode, ERR_LOGFILE_OPEN);
        EXPECT_EQ(caught.sText, "Fehler beim Oeffnen der Log-Datei\n" + c.sName + ": " + c.sReason);
        EXPECT_FALSE(settings.bFileoutput);
    }
}

// A typo in a template must not cost the log file: both templates are
// tried before it is opened, and the running numbers stay unmoved.
TEST(Startup, TemplatesAreTriedWithoutMovingTheRunningNumbers)
{
    const struct {
        const char* pHeader;
        const char* pLine;
        std::string sError;
        bool bJson = false;
    } cases[] = {
        {"Nr. #n {#p}", "#n\t{#v #n}", ""},
        {"-#q", "#n", ""},  // a suppressed header is not expanded
        {"#q", "#n", "illegal tag "},
        {"#n", "#n #q(3)", "illegal tag (3)"},
        {"#n", "{#v #", "illegal tag "},
        // JSON lines take the place of both templates.
        {"#q", "#q", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pHeader) + " / " + c.pLine);
        OneMeter one;
        one.meter.setAscendingNumber(41);
        RunSettings settings;
        std::strcpy(settings.sHeaderFormat, c.pHeader);
        std::strcpy(settings.sLineFormat, c.pLine);
        settings.bJson = c.bJson;
        StreamCapture out(std::cout);
        EXPECT_EQ(errorText<AppTextError>([&] { checkTemplates(settings, one.meterList); }),
                  c.sError);
        EXPECT_EQ(out.text(), "");
        // Set to 41, the meter hands out 42 next. Had the trial of "#n\t{#v #n}" used up numbers,
        // a higher one would come.
        EXPECT_EQ(one.meter.ascendingNumber(), 42);
    }
}

TEST(Startup, HeaderThatCannotBeWrittenRaisesCode2)
{
    OneMeter one;
    RunSettings settings;
    // This Linux device can be opened, but writing to it fails as on a full disk. The error is
    // expected from writeHeader itself, so the header has to reach the device within that call.
    std::strcpy(settings.sFilenameFormat, "/dev/full");
    LogFile logfile;
    StreamCapture out(std::cout);
    openLogfile(settings, one.meterList, logfile);
    EXPECT_EQ(catchCode([&] { writeHeader(settings, one.meterList, logfile); }).iCode,
              ERR_LOGFILE_WRITE);
    endRun(settings, logfile);
    EXPECT_FALSE(logfile.isOpen());
}

TEST(Startup, EndOfRunInSingleLineModeEndsTheConsoleLine)
{
    RunSettings settings;
    LogFile logfile;
    StreamCapture out(std::cout);
    endRun(settings, logfile);
    EXPECT_EQ(out.text(), "");
    settings.bSingleLine = true;
    endRun(settings, logfile);
    // The capture holds the output of both calls: nothing from the first, one line end from the
    // second. Neither had an open log file, which endRun must put up with.
    EXPECT_EQ(out.text(), "\n");
}
