#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "datalines.h"
#include "support.h"

namespace {

// A thread of tallyvolt that cannot run for a second takes what came in
// meanwhile for old and lets it go (a stop of the program, as after
// Ctrl+Z); shorter hold-ups lose nothing, as every port is read in its own
// thread and every frame waits for its line. So a frame is set apart when
// near a stretch in which one thread waited for a CPU for over a second.
// Per thread: the waits of many threads, each short, add up to a second
// without holding any of them up.
constexpr double HELD_UP_WAIT = 1.0;
constexpr double HELD_UP_STRETCH = 2.0;
constexpr double HELD_UP_AROUND = 2.0;
// Around a stop: a frame that had come but made no line yet is let go with
// the stop, and so is one that was on its way at the continue.
constexpr double STOP_MARGIN_BEFORE = 0.2;
constexpr double STOP_MARGIN_AFTER = 0.25;
// Frames still on their way at the end.
constexpr double END_MARGIN = 0.5;

// Per meter: frame number -> when the first line showing it was read.
using Shown = std::vector<std::map<long, double>>;

// The frame numbers of every data line, per meter.
std::vector<std::vector<long>> frameNumbers(const std::vector<DataLine>& lines, int nMeters)
{
    std::vector<FrameNumbers> counters(static_cast<size_t>(nMeters));
    std::vector<std::vector<long>> numbers;
    for (const DataLine& line : lines) {
        if (line.values.size() != static_cast<size_t>(nMeters))
            fail("a data line without a value for every meter: line " + std::to_string(line.iNumber));
        std::vector<long> row;
        for (size_t j = 0; j < line.values.size(); ++j)
            row.push_back(line.values[j] == DataLine::NONE ? DataLine::NONE
                                                            : counters[j].next(line.values[j]));
        numbers.push_back(row);
    }
    return numbers;
}

Shown shownIn(const std::vector<std::vector<long>>& numbers, const std::vector<double>& times, int nMeters)
{
    Shown shown(static_cast<size_t>(nMeters));
    for (size_t i = 0; i < numbers.size(); ++i)
        for (size_t j = 0; j < numbers[i].size(); ++j)
            if (numbers[i][j] != DataLine::NONE)
                shown[j].emplace(numbers[i][j], times[i]);
    return shown;
}

// The stretches (from, to) in which a thread waited for a CPU for over
// HELD_UP_WAIT within HELD_UP_STRETCH, merged, in time order.
std::vector<std::pair<double, double>> heldUpStretches(const std::vector<Samples>& threadWaits)
{
    std::vector<std::pair<double, double>> stretches;
    for (const Samples& waits : threadWaits) {
        size_t j = 0;
        for (size_t i = 0; i < waits.size(); ++i) {
            j = std::max(j, i);
            while (j + 1 < waits.size() && waits[j + 1].first <= waits[i].first + HELD_UP_STRETCH)
                ++j;
            // The sample after the stretch still bounds a wait that began in it.
            const size_t k = std::min(j + 1, waits.size() - 1);
            if (waits[k].second - waits[i].second > HELD_UP_WAIT)
                stretches.emplace_back(waits[i].first, waits[k].first);
        }
    }
    std::sort(stretches.begin(), stretches.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& stretch : stretches) {
        if (!merged.empty() && stretch.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, stretch.second);
        else
            merged.push_back(stretch);
    }
    return merged;
}

const SentFrame* frameOf(const SentRecord& sent, int iPort, long k)
{
    const auto it = sent.find(iPort);
    if (it == sent.end() || k < 1 || static_cast<size_t>(k) > it->second.size())
        return nullptr;
    return &it->second[static_cast<size_t>(k - 1)];
}

long countDropped(const std::string& sErr)
{
    static const std::string KEY = "Die Konsole stand still: ";
    long n = 0;
    for (size_t i = sErr.find(KEY); i != std::string::npos; i = sErr.find(KEY, i + 1))
        n += std::atol(sErr.c_str() + i + KEY.size());
    return n;
}

class Analyser {
public:
    Analyser(const Settings& s, const Observation& seen, const SentRecord& sent)
        : s(s), seen(seen), sent(sent), heldUp(heldUpStretches(seen.threadWaits))
    {
    }

    Analysis run(const std::string& sLog);

private:
    void countSpoiltLogged(const Shown& shown);
    void countFrames(const Shown& counted, const Shown& console);
    void findSilence();
    void findStaleLines(const std::vector<DataLine>& lines, const std::vector<std::vector<long>>& numbers,
                        const std::vector<double>& times);
    bool whileStopped(double tSent) const;
    bool nearHeldUp(double tSent) const;

    const Settings& s;
    const Observation& seen;
    const SentRecord& sent;
    const std::vector<std::pair<double, double>> heldUp;
    Analysis a;
};

Analysis Analyser::run(const std::string& sLog)
{
    std::vector<DataLine> lines;
    std::vector<double> times;
    DataLine line;
    for (const Line& l : seen.lines)
        if (parseDataLine(l.sText, line)) {
            lines.push_back(line);
            times.push_back(l.tRead);
        }
    a.nDataLines = static_cast<int>(lines.size());
    const std::vector<std::vector<long>> numbers = frameNumbers(lines, s.nMeters);
    const Shown console = shownIn(numbers, times, s.nMeters);
    countSpoiltLogged(console);
    findSilence();
    if (s.bLog) {
        const std::vector<DataLine> logLines = dataLinesOf(sLog);
        a.nLogLines = static_cast<int>(logLines.size());
        a.nDroppedSaid = countDropped(seen.sErr);
        // Console lines may be dropped on purpose while the console stands
        // still; the log file must have them all.
        if (s.stopReading.asked()) {
            const std::vector<double> noTimes(logLines.size(), NAN);
            countFrames(shownIn(frameNumbers(logLines, s.nMeters), noTimes, s.nMeters), console);
        } else {
            countFrames(console, console);
        }
    } else {
        countFrames(console, console);
    }
    if (seen.tProgramContinued >= 0)
        findStaleLines(lines, numbers, times);
    return a;
}

void Analyser::countSpoiltLogged(const Shown& shown)
{
    for (int j = 0; j < s.nMeters; ++j)
        for (const auto& entry : shown[static_cast<size_t>(j)]) {
            const SentFrame* pFrame = frameOf(sent, j + 1, entry.first);
            if (pFrame && !pFrame->bOk) {
                ++a.nSpoiltLogged;
                std::fprintf(stderr, "meterload: COM%d frame %ld was spoilt but logged\n", j + 1,
                             entry.first);
            }
        }
}

// The moment the last of the meters falling silent sent its last frame.
void Analyser::findSilence()
{
    if (s.nSilent <= 0)
        return;
    for (int iMeter = s.nMeters - s.nSilent + 1; iMeter <= s.nMeters; ++iMeter) {
        const auto it = sent.find(iMeter);
        if (it != sent.end() && !it->second.empty())
            a.tSilence = std::max(a.tSilence, it->second.back().tSent);
    }
}

bool Analyser::whileStopped(double tSent) const
{
    if (seen.tProgramStopped < 0)
        return false;
    const double tContinued = seen.tProgramContinued >= 0 ? seen.tProgramContinued : seen.tEnd();
    return tSent >= seen.tProgramStopped - STOP_MARGIN_BEFORE && tSent <= tContinued + STOP_MARGIN_AFTER;
}

bool Analyser::nearHeldUp(double tSent) const
{
    const auto it = std::lower_bound(heldUp.begin(), heldUp.end(), tSent - HELD_UP_AROUND,
                                     [](const std::pair<double, double>& stretch, double t) {
                                         return stretch.second < t;
                                     });
    return it != heldUp.end() && it->first <= tSent + HELD_UP_AROUND;
}

// counted: the lines that must show every frame; console: where the delays
// are read.
void Analyser::countFrames(const Shown& counted, const Shown& console)
{
    const double tWindowEnd = seen.tEnd() - END_MARGIN;
    long nNamed = 0;
    a.perMeter.assign(static_cast<size_t>(s.nMeters), FrameCount());
    for (int j = 0; j < s.nMeters; ++j) {
        FrameCount& meter = a.perMeter[static_cast<size_t>(j)];
        const auto itSent = sent.find(j + 1);
        if (itSent == sent.end())
            continue;
        const std::vector<SentFrame>& frames = itSent->second;
        const std::map<long, double>& seenHere = counted[static_cast<size_t>(j)];
        const std::map<long, double>& onConsole = console[static_cast<size_t>(j)];
        for (size_t k = 1; k <= frames.size(); ++k) {
            const SentFrame& f = frames[k - 1];
            if (f.tSent >= seen.t0 && f.tSent <= seen.tEnd())
                ++a.nFramesInWindow;
            if (f.tSent < seen.t0 || f.tSent > tWindowEnd || !f.bOk)
                continue;
            const bool bLogged = seenHere.count(static_cast<long>(k)) > 0;
            if (whileStopped(f.tSent)) {
                ++a.whileStopped.n;
                a.whileStopped.nLogged += bLogged;
                continue;
            }
            // A pulled cable's terminal is hung up, which throws away what
            // it held and the program had not read yet: the frame that was
            // on its way then is lost with the cable, as on a real line.
            if (s.unplugged(j + 1) && seen.tHangUp >= 0 && f.tSent > seen.tHangUp - s.frameSeconds()) {
                ++a.atPull.n;
                a.atPull.nLogged += bLogged;
                continue;
            }
            if (nearHeldUp(f.tSent)) {
                ++a.heldUp.n;
                a.heldUp.nLogged += bLogged;
                continue;
            }
            if (f.bLate) {
                ++a.late.n;
                a.late.nLogged += bLogged;
            }
            const bool bAfterSilence = a.tSilence >= 0 && j + 1 <= s.nMeters - s.nSilent && f.tSent > a.tSilence;
            ++a.frames.nSent;
            ++meter.nSent;
            a.afterSilence.nSent += bAfterSilence;
            if (!bLogged) {
                ++a.frames.nMissed;
                ++meter.nMissed;
                a.afterSilence.nMissed += bAfterSilence;
                if (++nNamed <= 10)
                    std::fprintf(stderr, "meterload: COM%d frame %zu, sent %.3f s after the first line, "
                                 "never logged\n", j + 1, k, f.tSent - seen.t0);
                continue;
            }
            ++a.frames.nLogged;
            ++meter.nLogged;
            a.afterSilence.nLogged += bAfterSilence;
            const auto itConsole = onConsole.find(static_cast<long>(k));
            if (itConsole != onConsole.end())
                a.delays.push_back((itConsole->second - f.tSent) * 1000);
        }
    }
}

// A line read after the continue may have been written before the stop
// and read late; its elapsed time tells, as the stop is long against the
// second it counts in.
void Analyser::findStaleLines(const std::vector<DataLine>& lines,
                              const std::vector<std::vector<long>>& numbers,
                              const std::vector<double>& times)
{
    const double tContinued = seen.tProgramContinued;
    double dElapsedBefore = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (times[i] < tContinued)
            dElapsedBefore = lines[i].dElapsed;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (times[i] < tContinued)
            continue;
        if (dElapsedBefore >= 0 && lines[i].dElapsed >= 0 &&
            lines[i].dElapsed < dElapsedBefore + s.stopProgram.dFor / 2) {
            ++a.nWrittenBeforeStop;
            continue;
        }
        ++a.nLinesAfterResume;
        bool bStale = false;
        for (size_t j = 0; j < numbers[i].size(); ++j) {
            const SentFrame* pFrame = frameOf(sent, static_cast<int>(j) + 1, numbers[i][j]);
            if (pFrame && pFrame->tSent < tContinued) {
                bStale = true;
                if (a.nStaleLines < 10)
                    std::fprintf(stderr, "meterload: line %ld shows COM%zu frame %ld, sent %.3f s "
                                 "before the continue\n", lines[i].iNumber, j + 1, numbers[i][j],
                                 tContinued - pFrame->tSent);
            }
        }
        a.nStaleLines += bStale;
    }
}

}  // namespace

Analysis analyse(const Settings& s, const Observation& seen, const SentRecord& sent, const std::string& sLog)
{
    return Analyser(s, seen, sent).run(sLog);
}
