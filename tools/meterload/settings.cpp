/*
 * Turns the command line into the Settings the rest of the program runs on. parseSettings() goes
 * through the arguments once and stores what they say; complete() then fills in defaults and
 * rejects combinations that cannot work. That has to wait until the last argument is read, because
 * options may come in any order and limits such as the number of meters may follow the options
 * that depend on them. The code relies on fail() not returning.
 */
#include "settings.h"

#include <cstdio>
#include <cstdlib>

#include "framekind.h"
#include "support.h"

namespace {

const char* const USAGE =
    "Usage: meterload [OPTION...] [-- TALLYVOLT-OPTION...]\n"
    "  --meters N            meters on ports 1 to N (default 1)\n"
    "  --kind KIND           the kind of every meter, as dt9062sim takes it:\n"
    "                        dt9062 (default), fs9922, ut61b, ut61c, ut61d,\n"
    "                        vc830, es51922, ut61e; tallyvolt finds it by\n"
    "                        itself unless told by its options after --\n"
    "  --rate FPS|max        frames a second per meter (default max, the line's limit)\n"
    "  --meter-rate M=FPS    meter M at a rate of its own (may repeat)\n"
    "  --seconds S           measured time from the first data line (default 60)\n"
    "  --floor               a floor reader beside it, on meters of its own\n"
    "  --floor-cat           the same with cat as the floor, one per meter\n"
    "  --tallyvolt PATH      the program to run (default: the one built with this)\n"
    "  --log                 tallyvolt also writes a log file, compared with the console\n"
    "  --fault KIND[:EVERY]  passed to dt9062sim (may repeat)\n"
    "  --chunk N|MIN-MAX     the bytes reach the readers in pieces of N bytes\n"
    "  --burst N             ... in writes of N whole frames (1: each frame whole)\n"
    "  --jitter MS           ... each write up to MS ms late; all three passed to\n"
    "                        dt9062sim for tallyvolt's meters and the floor's\n"
    "  --hangup-after S      pulls the cable of the first --hangup meters S seconds\n"
    "  --hangup M            after the first data line (default M = all)\n"
    "  --silent-after S      the last --silent meters stop sending S seconds after\n"
    "  --silent M            the simulators' start (default M = all but meter 1)\n"
    "  --stop-reading S:D    tallyvolt's standard output, a pipe of one page, is not\n"
    "                        read from S seconds after the first data line for D\n"
    "                        seconds; missed frames are then counted in the log\n"
    "                        file (implies --log)\n"
    "  --stop-program S:D    tallyvolt is stopped (SIGSTOP) S seconds after the first\n"
    "                        data line and continued (SIGCONT) D seconds later; no\n"
    "                        line after that may show a frame sent before it\n"
    "  --require-none-missed, --require-flat-memory\n"
    "  --expect-end MIN:MAX  the run ends by itself MIN to MAX seconds after the\n"
    "                        hang-up, with the time-out error\n"
    "Exit status 0 when every check held. Spoilt frames must never be logged.\n";

// The text 5:2.5 gives a pause that begins after 5 s and lasts 2.5 s. It may begin at 0 but must
// last longer than 0.
Pause pauseOf(const std::string& sOption, const std::string& sValue)
{
    Pause pause;
    if (std::sscanf(sValue.c_str(), "%lf:%lf", &pause.dAfter, &pause.dFor) != 2 ||
        pause.dAfter < 0 || pause.dFor <= 0)
        fail(sOption + " wants AFTER:SECONDS");
    return pause;
}

// For 3=2.5 the sign is at position 1, the meter is 3 and the rate the text 2.5, kept as text like
// the common rate. Without a sign substr() takes the whole value, which the check then rejects.
// Named twice, a meter keeps its last rate.
void addMeterRate(Settings& s, const std::string& sValue)
{
    const size_t iEq = sValue.find('=');
    const int iMeter = std::atoi(sValue.substr(0, iEq).c_str());
    if (iEq == std::string::npos || iMeter < 1 || iEq + 1 >= sValue.size())
        fail("--meter-rate wants METER=FPS");
    s.meterRates[iMeter] = sValue.substr(iEq + 1);
}

// What the options leave open, and what they cannot mean.
void complete(Settings& s, bool bArgsGiven)
{
    // Also catches a value that is no number, which atoi() turns into 0.
    if (s.nMeters < 1 || s.nMeters > 254)
        fail("--meters wants 1 to 254");
    // frameSeconds() uses the result of frameKindOf() without a test, so an unknown kind must not
    // get past here.
    if (!frameKindOf(s.sKind))
        fail("--kind wants one of " + frameKindWords());
    // The map is sorted by meter, so its last key is the highest one named.
    if (!s.meterRates.empty() && s.meterRates.rbegin()->first > s.nMeters)
        fail("--meter-rate names a meter beyond --meters");
    // A count that is missing or out of range means all meters.
    if (s.dHangUpAfter >= 0 && (s.nHangUp <= 0 || s.nHangUp > s.nMeters))
        s.nHangUp = s.nMeters;
    // With 4 meters the default is 3, meters 2 to 4, so that meter 1 goes on sending. A single
    // meter has to fall silent itself.
    if (s.dSilentAfter >= 0 && (s.nSilent <= 0 || s.nSilent > s.nMeters))
        s.nSilent = s.nMeters > 1 ? s.nMeters - 1 : 1;
    // Without a time no meter falls silent, and a count given alone must not trip the overlap
    // check below.
    if (s.dSilentAfter < 0)
        s.nSilent = 0;
    // Unplugged meters are taken from the front and silent ones from the end. Of 5 meters, 2 and 3
    // just fit, while 3 and 3 would both claim meter 3. Unplugging all of them therefore rules out
    // any silence.
    if (s.nHangUp > 0 && s.nSilent > 0 && s.nHangUp + s.nSilent > s.nMeters)
        fail("the meters unplugged and those falling silent overlap");
    // Lines can be missing from a console that is not read, so the frames are counted in the log
    // file.
    if (s.stopReading.asked())
        s.bLog = true;
    // bFloor then stands for either sort of floor, and code that only asks whether there is one
    // can test it alone.
    if (s.bFloorCat)
        s.bFloor = true;
    // Depends on whether -- was given, not on what followed it: a -- at the very end runs
    // tallyvolt with no options.
    if (!bArgsGiven)
        s.tallyvoltArgs = {"-i", "0"};
}

}  // namespace

// The reference points into this object, so it holds only as long as the Settings and the entry it
// came from.
const std::string& Settings::rateOf(int iMeter) const
{
    const auto it = meterRates.find(iMeter);
    return it == meterRates.end() ? sRate : it->second;
}

// The time of 14 bytes on the line at the kind's own speed; at 0.004 s a byte it would be 0.056 s.
// Needs a kind that complete() has accepted.
double Settings::frameSeconds() const
{
    return 14 * frameKindOf(sKind)->byteSeconds();
}

Settings parseSettings(int argc, char** argv)
{
    Settings s;
    bool bArgsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string sArg = argv[i];
        // Moves the loop's own index on, so the value is not taken for an option next: with
        // --meters 4 at 1 and 2, the loop goes on at 3. Whatever comes next is the value, even if
        // it begins with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(sArg + " wants a value");
            return argv[++i];
        };
        if (sArg == "--") {
            bArgsGiven = true;
            // Takes all that is left for tallyvolt, even words that are options here too, and so
            // ends the outer loop.
            for (++i; i < argc; ++i)
                s.tallyvoltArgs.push_back(argv[i]);
        } else if (sArg == "--meters") {
            s.nMeters = std::atoi(value().c_str());
        } else if (sArg == "--kind") {
            s.sKind = value();
        } else if (sArg == "--rate") {
            s.sRate = value();
        } else if (sArg == "--meter-rate") {
            addMeterRate(s, value());
        } else if (sArg == "--seconds") {
            s.dSeconds = std::atof(value().c_str());
        } else if (sArg == "--tallyvolt") {
            s.sTallyvolt = value();
        } else if (sArg == "--floor") {
            s.bFloor = true;
        } else if (sArg == "--floor-cat") {
            s.bFloorCat = true;
        } else if (sArg == "--log") {
            s.bLog = true;
        } else if (sArg == "--fault") {
            // Repeated faults add up in their order, whereas an option with a single value keeps
            // the last one given.
            s.faults.push_back(value());
        } else if (sArg == "--chunk") {
            s.sChunk = value();
        } else if (sArg == "--burst") {
            s.sBurst = value();
        } else if (sArg == "--jitter") {
            s.sJitter = value();
        } else if (sArg == "--hangup-after") {
            s.dHangUpAfter = std::atof(value().c_str());
        } else if (sArg == "--hangup") {
            s.nHangUp = std::atoi(value().c_str());
        } else if (sArg == "--silent-after") {
            s.dSilentAfter = std::atof(value().c_str());
        } else if (sArg == "--silent") {
            s.nSilent = std::atoi(value().c_str());
        } else if (sArg == "--stop-reading") {
            // The option's name goes along so that the error message can tell which of the two
            // pauses was wrong.
            s.stopReading = pauseOf(sArg, value());
        } else if (sArg == "--stop-program") {
            s.stopProgram = pauseOf(sArg, value());
        } else if (sArg == "--require-none-missed") {
            s.bRequireNoneMissed = true;
        } else if (sArg == "--require-flat-memory") {
            s.bRequireFlatMemory = true;
        } else if (sArg == "--expect-end") {
            std::string sRange = value();
            if (std::sscanf(sRange.c_str(), "%lf:%lf", &s.dExpectEndMin, &s.dExpectEndMax) != 2)
                fail("--expect-end wants MIN:MAX");
        } else if (sArg == "--help") {
            // Ends the program on the spot, before complete() can object to the other options.
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else {
            fail("unknown option " + sArg + "\n" + USAGE);
        }
    }
    complete(s, bArgsGiven);
    return s;
}
