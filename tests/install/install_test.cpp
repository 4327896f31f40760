#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "consoletext.h"
#include "e2etexts.h"
#include "exitstatus.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
    int iStatus = -1;
    std::string sOut;
    std::string sErr;
};

// Runs a program found on PATH (or by its path) in sDir with the
// environment env and PATH, input from /dev/null, and collects both of its
// output streams.
Ran runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& sDir)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, sDir.c_str());
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv;
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    envStrings.push_back(std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    // A session of its own: no controlling terminal, so that a help's
    // pause cannot wait for a key on the terminal the tests run in.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int iResult =
        posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    Ran ran;
    if (iResult == 0) {
        pollfd pfds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* texts[2] = {&ran.sOut, &ran.sErr};
        int iOpen = 2;
        while (iOpen > 0 && poll(pfds, 2, 60000) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (pfds[i].fd < 0 || pfds[i].revents == 0)
                    continue;
                char buf[4096];
                const ssize_t n = read(pfds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    texts[i]->append(buf, static_cast<size_t>(n));
                } else {
                    pfds[i].fd = -1;
                    --iOpen;
                }
            }
        }
        waitpid(pid, &ran.iStatus, 0);
    }
    close(outPipe[0]);
    close(errPipe[0]);
    return ran;
}

bool onPath(const char* pProgram)
{
    return runProgram({"sh", "-c", std::string("command -v ") + pProgram}, {}, "/").iStatus == 0;
}

// One installation for all cases, made as the README tells.
class Installed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pPrefix = new TempDir("prefix");
        pInstall = new Ran(runProgram(
            {CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", pPrefix->path()}, {},
            "/"));
    }
    static void TearDownTestSuite()
    {
        delete pInstall;
        delete pPrefix;
    }
    void SetUp() override
    {
        ASSERT_TRUE(exitedWith(pInstall->iStatus, 0)) << pInstall->sOut << pInstall->sErr;
    }

    static fs::path prefix() { return pPrefix->path(); }
    static fs::path manPage() { return prefix() / "share/man/man1/tallyvolt.1"; }

    // The manual page as man shows it on a UTF-8 terminal of 80 columns.
    static Ran renderedManPage(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = {"man"};
        args.insert(args.end(), options.begin(), options.end());
        return runProgram(args, {"LC_ALL=C.UTF-8", "MANWIDTH=80", "MANPAGER=cat", "PAGER=cat"},
                          "/");
    }

    static TempDir* pPrefix;
    static Ran* pInstall;
};

TempDir* Installed::pPrefix = nullptr;
Ran* Installed::pInstall = nullptr;

TEST_F(Installed, PutsProgramsHelpAndManualPageInPlace)
{
    for (const char* pFile : {"bin/tallyvolt", "bin/tallyvolt-plot", "bin/dt9062sim"}) {
        SCOPED_TRACE(pFile);
        const fs::path path = prefix() / pFile;
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(access(path.c_str(), X_OK), 0);
        // Stripped: no symbol table left.
        if (onPath("readelf")) {
            const Ran sections = runProgram({"readelf", "-S", "-W", path.string()}, {}, "/");
            EXPECT_TRUE(exitedWith(sections.iStatus, 0)) << sections.sErr;
            EXPECT_EQ(sections.sOut.find(".symtab"), std::string::npos);
            EXPECT_EQ(sections.sOut.find(".debug_info"), std::string::npos);
        }
    }
    EXPECT_EQ(readFile(prefix() / "share/tallyvolt/tallyvolthelp.txt"), readFile(HELPFILE));
    EXPECT_EQ(readFile(manPage()), readFile(MANPAGE));
    EXPECT_EQ(readFile(prefix() / "share/man/man1/tallyvolt-plot.1"), readFile(PLOT_MANPAGE));
    EXPECT_EQ(readFile(prefix() / "share/man/man1/dt9062sim.1"), readFile(SIM_MANPAGE));
}

// The three programs' pages, each found by its name, render cleanly and
// point to the other two.
TEST_F(Installed, EveryProgramHasAManualPageThatNamesTheOthers)
{
    if (!onPath("man") || !onPath("groff"))
        GTEST_SKIP() << "man or groff missing; tools/install-deps.sh installs them";
    const std::vector<std::string> programs = {"tallyvolt", "tallyvolt-plot", "dt9062sim"};
    for (const std::string& sProgram : programs) {
        SCOPED_TRACE(sProgram);
        const Ran page = renderedManPage(
            {"--warnings=w", "-M", (prefix() / "share/man").string(), sProgram});
        EXPECT_TRUE(exitedWith(page.iStatus, 0));
        EXPECT_EQ(page.sErr, "");
        const size_t iSeeAlso = page.sOut.find("\nSIEHE AUCH\n");
        ASSERT_NE(iSeeAlso, std::string::npos) << page.sOut;
        for (const std::string& sOther : programs) {
            if (sOther != sProgram) {
                EXPECT_NE(page.sOut.find(sOther + "(1)", iSeeAlso), std::string::npos) << sOther;
            }
        }
    }
}

// Found from the program itself, whatever the current folder holds and
// wherever the build meant to install it.
TEST_F(Installed, ProgramFindsItsHelpBesideItsBinFolder)
{
    TempDir elsewhere("cwd");
    TempDir noPorts("ports");
    const std::vector<std::string> env = {"LC_ALL=C", "TALLYVOLT_PORTS=" + noPorts.path()};
    const Ran help = runProgram({(prefix() / "bin/tallyvolt").string(), "--help"}, env,
                                elsewhere.path());
    EXPECT_TRUE(exitedWith(help.iStatus, 0)) << help.sErr;
    EXPECT_EQ(help.sOut, withoutSection(readFile(HELPFILE), "WINDOWS"));
    EXPECT_EQ(help.sErr, "");

    const Ran version = runProgram({(prefix() / "bin/tallyvolt").string(), "--version"}, env,
                                   elsewhere.path());
    EXPECT_TRUE(exitedWith(version.iStatus, 0));
    EXPECT_EQ(version.sOut, "tallyvolt 1.1 (Linux)\n");
    EXPECT_EQ(version.sErr, "");

    // The help of an unknown option comes from the same place.
    const Ran unknown = runProgram({(prefix() / "bin/tallyvolt").string(), "-x"}, env,
                                   elsewhere.path());
    EXPECT_TRUE(exitedWith(unknown.iStatus, 1));
    EXPECT_NE(unknown.sOut.find(withoutSection(readFile(HELPFILE), "WINDOWS")),
              std::string::npos);
    EXPECT_EQ(unknown.sErr.find("nicht gefunden"), std::string::npos) << unknown.sErr;
}

TEST_F(Installed, ManualPageRendersWithoutWarnings)
{
    if (!onPath("man") || !onPath("groff"))
        GTEST_SKIP() << "man or groff missing; tools/install-deps.sh installs them";
    // By name from the installed manual folder, as a user looks it up.
    const Ran byName = renderedManPage({"-M", (prefix() / "share/man").string(), "tallyvolt"});
    EXPECT_TRUE(exitedWith(byName.iStatus, 0)) << byName.sErr;
    EXPECT_NE(byName.sOut.find("TALLYVOLT(1)"), std::string::npos);
    EXPECT_NE(byName.sOut.find("Datenlogger f\xc3\xbcr das Digitalmultimeter"), std::string::npos);

    // man -l with every warning the renderer knows, and the renderer itself
    // in its checking mode (all warnings, no output).
    const Ran warned = renderedManPage({"--warnings=w", "-l", manPage().string()});
    EXPECT_TRUE(exitedWith(warned.iStatus, 0));
    EXPECT_EQ(warned.sErr, "");
    EXPECT_EQ(warned.sOut, byName.sOut);
    const Ran lint = runProgram({"groff", "-K", "utf8", "-man", "-t", "-ww", "-z",
                                 manPage().string()},
                                {"LC_ALL=C.UTF-8"}, "/");
    EXPECT_TRUE(exitedWith(lint.iStatus, 0));
    EXPECT_EQ(lint.sErr, "");
}

// Help file and manual page tell the same: every option, tag and format,
// and what a Linux user needs.
TEST_F(Installed, HelpFileAndManualPageNameTheSameThings)
{
    if (!onPath("man") || !onPath("groff"))
        GTEST_SKIP() << "man or groff missing; tools/install-deps.sh installs them";
    std::string sManual = renderedManPage({"-l", manPage().string()}).sOut;
    // However the renderer draws a minus sign, it reads as one.
    for (const char* pDash : {"\xe2\x88\x92", "\xe2\x80\x90"}) {
        for (size_t pos = sManual.find(pDash); pos != std::string::npos; pos = sManual.find(pDash))
            sManual.replace(pos, std::strlen(pDash), "-");
    }
    // Words that a line break or filling parts still belong together.
    const std::regex blanks("\\s+");
    sManual = std::regex_replace(sManual, blanks, " ");
    const std::string sHelp = std::regex_replace(cp850ToUtf8(readFile(HELPFILE)), blanks, " ");
    ASSERT_FALSE(sManual.empty());

    const char* const words[] = {
        // options
        "-c", "-s", "-f", "-h", "-l", "-i", "--help", "--version", "--",
        "--duration", "15m", "8h", "--count", "--wait", "--json", "--quiet", "--utf8", "--utf8bom", "--list",
        // tags and escapes
        "#n", "#v", "#u", "#c", "#i", "#p", "#e", "#t", "#d", "\\n", "\\t",
        // formats
        "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hhmmss", "hhmm", "d.m.yyyy", "dd.mm.yyyy",
        "dd.mm.yy", "d.m.yy", "yyyy/mm/dd", "yy/mm/dd", "yyyymmdd", "yymmdd",
        "hh:mm:ss.s", "hh:mm:ss.ss", "hh:mm:ss.sss", "h:mm:ss.s", "h:mm:ss.ss", "h:mm:ss.sss",
        "yyyy-mm-dd", "overload",
        // readings without a number, and the end of a run
        "stale", "display", "oPEn", "UL", "Zusammenfassung", "summary",
        "dt9062_#d(yyyymmdd)_#t(hhmmss).txt",
        // ports and Linux
        "COM1", "COM254", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM31", "COM33",
        "/dev/serial/by-id", "TALLYVOLT_PORTS", "dialout", "sudo usermod -aG dialout $USER",
        // limits and statuses
        "32767", "179", "79", "Zugriff verweigert",
        // the lines the meter's cable is powered from
        "DTR", "RTS",
    };
    for (const char* pWord : words) {
        // A word of its own: "-c" is not found in "-cs" or "x-c".
        const std::string sEscaped = std::regex_replace(
            std::string(pWord), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
        const std::regex word("(^|[^A-Za-z0-9_-])" + sEscaped + "($|[^A-Za-z0-9_])");
        EXPECT_TRUE(std::regex_search(sHelp, word)) << "help file lacks " << pWord;
        EXPECT_TRUE(std::regex_search(sManual, word)) << "manual page lacks " << pWord;
    }
}

}  // namespace
