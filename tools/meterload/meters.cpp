/*
 * Plays the run's meters by starting one simulator process for each stretch of neighbouring meters
 * with the same rate, unplugging and silence. The settings become command lines in simArgs(),
 * start() launches them and waits until all are ready, and the groups then own the processes.
 * unplug() and stop() end them; sent() reads back the files in which the simulators noted their
 * frames. Twins for the floor take the same path, but with no record file and no faults.
 */
#include "meters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "support.h"

namespace {

// Meters played alike can share a simulator.
std::tuple<std::string, bool, bool> kindOf(const Settings& s, int iMeter)
{
    return {s.rateOf(iMeter), s.unplugged(iMeter), s.fallsSilent(iMeter)};
}

// The first meter speaks for the whole stretch, so iFirst to iLast must be alike in kindOf().
// Meters 2 to 5 of kind dt9062 end in the argument 2-5=dt9062:count,V.
std::vector<std::string> simArgs(const Settings& s, const std::string& sPortDir, int iFirst,
                                 int iLast, const std::string& sSent, bool bTwin)
{
    std::vector<std::string> args = {DT9062SIM_BIN, "--link", sPortDir, "--rate", s.rateOf(iFirst),
                                     "--spread"};
    if (!sSent.empty())
        args.insert(args.end(), {"--sent", sSent});
    // The floor's twins get their bytes as tallyvolt's meters do.
    for (const auto& handover : {std::make_pair("--chunk", &s.sChunk),
                                 std::make_pair("--burst", &s.sBurst),
                                 std::make_pair("--jitter", &s.sJitter)})
        if (!handover.second->empty())
            args.insert(args.end(), {handover.first, *handover.second});
    if (!bTwin)
        for (const std::string& sFault : s.faults)
            args.insert(args.end(), {"--fault", sFault});
    if (s.fallsSilent(iFirst))
        args.insert(args.end(), {"--silent-after", std::to_string(s.dSilentAfter)});
    // The count is the frame's number on every kind; an ES51922 shows it
    // with a decimal zero (1234.0 V), which the analysis rounds away.
    args.insert(args.end(), {"--meter", std::to_string(iFirst) + "-" + std::to_string(iLast) + "=" +
                                            s.sKind + ":count,V"});
    return args;
}

void readSentFile(const std::string& sPath, SentRecord& sent)
{
    std::FILE* p = std::fopen(sPath.c_str(), "r");
    if (!p)
        fail("no record of the frames sent: " + sPath);
    int iPort = 0;
    long iFrame = 0;
    double tSent = 0;
    char sState[16];
    // The loop stops at the first line without all four fields. The width 15 leaves room in sState
    // for the closing zero.
    while (std::fscanf(p, "%d %ld %lf %15s", &iPort, &iFrame, &tSent, sState) == 4) {
        std::vector<SentFrame>& frames = sent[iPort];
        // Frame numbers must rise within a port, since a lower one would cut off the frames after
        // it. A number left out stays as a frame with bOk false and time 0; a line with frame 0
        // only makes the port known.
        frames.resize(static_cast<size_t>(std::max<long>(iFrame, 0)));
        if (iFrame > 0)
            frames[static_cast<size_t>(iFrame - 1)] = {tSent, std::strcmp(sState, "SPOILT") != 0,
                                                        std::strcmp(sState, "LATE") == 0};
    }
    std::fclose(p);
}

}  // namespace

MeterSimulators::MeterSimulators(const Settings& s, const std::string& sPortDir,
                                 const std::string& sWorkDir)
{
    start(s, sPortDir, sWorkDir, false);
}

MeterSimulators::MeterSimulators(const Settings& s, const std::string& sPortDir)
{
    start(s, sPortDir, "", true);
}

void MeterSimulators::start(const Settings& s, const std::string& sPortDir,
                            const std::string& sWorkDir, bool bTwin)
{
    // Only neighbours are joined: of four meters with just meter 3 at its own rate, the groups are
    // 1-2, 3-3 and 4-4, though 4 is played like 1.
    for (int iFirst = 1; iFirst <= s.nMeters;) {
        int iLast = iFirst;
        while (iLast < s.nMeters && kindOf(s, iLast + 1) == kindOf(s, iFirst))
            ++iLast;
        const std::string sSent =
            bTwin ? "" : sWorkDir + "/sent-" + std::to_string(iFirst) + ".txt";
        SpawnSpec spec;
        spec.args = simArgs(s, sPortDir, iFirst, iLast, sSent, bTwin);
        groups.push_back({iFirst, iLast, s.unplugged(iFirst), sSent, Child(spec)});
        iFirst = iLast + 1;
    }
    // The wait comes after the last start, so that the simulators get ready side by side and not
    // one after the other.
    for (Group& group : groups)
        group.sim.waitReady();
}

// A stopped Child has no process id any more, so a later stop() passes over these groups.
void MeterSimulators::unplug()
{
    for (Group& group : groups)
        if (group.bUnplugged)
            group.sim.stop();
}

void MeterSimulators::stop()
{
    for (Group& group : groups)
        group.sim.stop();
}

// Takes the files as they stand at the call. Twins have no file name and give an empty record.
SentRecord MeterSimulators::sent() const
{
    SentRecord sent;
    for (const Group& group : groups)
        if (!group.sSentFile.empty())
            readSentFile(group.sSentFile, sent);
    return sent;
}
