/*
 * Turns the command line into SimOptions and stops at the first error with a message.
 * parseSimOptions walks the arguments, separates name from value and hands the value to the reader
 * for that option; readMeters in turn lets readKind take the kind off a script before the script
 * is parsed for it. Checks that involve several options wait until the loop is done, so the order
 * on the command line does not matter to them. Options are stored as they are read, so after a
 * false return the structure may be partly filled. simUsage holds the help text.
 */
#include "simoptions.h"

#include <cctype>
#include <cstdlib>
#include <set>

namespace {

// A piece larger than a pseudo-terminal's buffer would be cut by it.
constexpr int MAX_CHUNK = 512;
// readCount takes no count below 1, so an iBurst of 0 keeps its meaning that no burst was asked
// for.
constexpr int MAX_BURST = 64;

// Reads a number from 0 to below 1e9 that takes up the whole text. The limits and the check are
// shared by --rate and --jitter, whose numbers are frames per second and milliseconds.
bool readSeconds(const std::string& text, double& dSeconds)
{
    char* end = nullptr;
    dSeconds = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, since strtod then stops at the terminator as it does after a
    // good number. "2.5s" fails at the "s", infinity fails the upper limit, and NaN fails both
    // comparisons.
    return !text.empty() && *end == '\0' && dSeconds >= 0 && dSeconds < 1e9;
}

// The kind in front of a script, "ut61e:1.2345,V": a word of letters and
// digits before a colon. "ramp:" begins a script of the DT9062, whose kind
// may go unnamed.
bool readKind(std::string& script, const FrameKind*& pKind, std::string& error)
{
    // Set before anything is looked at: each early return of true below leaves the script whole
    // and the kind at DT9062.
    pKind = &dt9062Kind();
    const std::string::size_type colon = script.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(script[0])))
        return true;
    const std::string word = script.substr(0, colon);
    // The first colon may belong to a later step, as in "count,V;ramp:1:1". The text before it
    // then holds a comma or semicolon and is no kind.
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return true;
    }
    if (word == "ramp")
        return true;
    pKind = frameKindOf(word);
    if (!pKind) {
        error = "--meter: no kind of meter \"" + word + "\" (" + frameKindWords() + ")";
        return false;
    }
    // What is left is a plain script, so "ut61d:ramp:1:1" is parsed as "ramp:1:1".
    script.erase(0, colon + 1);
    return true;
}

// N=[KIND:]SCRIPT, N@DEVICE=..., or FIRST-LAST=... for a meter on each port
// of the range.
bool readMeters(const std::string& text, std::vector<SimMeter>& meters, std::string& error)
{
    std::string::size_type equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--meter wants N=SCRIPT, got \"" + text + "\"";
        return false;
    }
    SimMeter meter;
    std::string port = text.substr(0, equals);
    // Looked for in front of the '=' only, because in the script '@' introduces a step's seconds.
    std::string::size_type at = port.find('@');
    if (at != std::string::npos) {
        meter.sDevice = port.substr(at + 1);
        port.erase(at);
    }
    // A single port is treated as a range that ends where it begins.
    std::string last = port;
    std::string::size_type dash = port.find('-');
    // With a device the dash stays in the port, and "3-5@DEVICE" is then refused as no number:
    // several meters cannot share one device.
    if (dash != std::string::npos && at == std::string::npos) {
        last = port.substr(dash + 1);
        port.erase(dash);
    }
    char* end = nullptr;
    long iPort = std::strtol(port.c_str(), &end, 10);
    // Judged before end is used again for the last port. A leading dash, as in "-5", leaves the
    // port empty and is refused here.
    bool bGood = !port.empty() && *end == '\0' && iPort >= 1 && iPort <= 254;
    long iLast = std::strtol(last.c_str(), &end, 10);
    // A range that runs backwards, such as 5-3, fails on iLast >= iPort.
    bGood = bGood && !last.empty() && *end == '\0' && iLast >= iPort && iLast <= 254;
    if (!bGood) {
        error = "--meter: port \"" + text.substr(0, equals) +
                "\" is not a number from 1 to 254, nor a range of them";
        return false;
    }
    // An empty sDevice is what a meter without '@' has, so "3@=..." would pass unnoticed as one.
    if (at != std::string::npos && meter.sDevice.empty()) {
        error = "--meter: no device after '@' in \"" + text + "\"";
        return false;
    }
    std::string script = text.substr(equals + 1);
    const FrameKind* pKind = nullptr;
    // The order matters: readKind sets pKind and shortens the script, and when it fails, pKind may
    // be null and the right side is not evaluated.
    if (!readKind(script, pKind, error) || !meter.script.parse(script, error, *pKind))
        return false;
    // The script is parsed once, and each port of the range gets its own copy of the meter with
    // its number filled in.
    for (long i = iPort; i <= iLast; ++i) {
        meter.iPort = static_cast<int>(i);
        meters.push_back(meter);
    }
    return true;
}

// Reads KIND or KIND:EVERY. The count is checked before the kind, so a fault wrong in both is
// reported for its count.
bool readFault(const std::string& text, SimFault& fault, std::string& error)
{
    // The names are listed again in the message at the end and in simUsage; a new fault has to be
    // added in all three places.
    static const struct {
        const char* sName;
        SimFault::Kind kind;
    } KINDS[] = {{"garbage", SimFault::GARBAGE}, {"drop", SimFault::DROP},
                 {"repeat", SimFault::REPEAT},   {"cut", SimFault::CUT},
                 {"foreign", SimFault::FOREIGN}, {"starts", SimFault::STARTS}};
    std::string::size_type colon = text.find(':');
    std::string kind = text.substr(0, colon);
    // Without a colon every frame is spoilt.
    fault.iEvery = 1;
    if (colon != std::string::npos) {
        std::string every = text.substr(colon + 1);
        char* end = nullptr;
        fault.iEvery = std::strtol(every.c_str(), &end, 10);
        // "drop:" has an empty count, "drop:3x" leaves text unread and "drop:0" is too small; all
        // three are refused.
        if (every.empty() || *end != '\0' || fault.iEvery < 1) {
            error = "--fault: \"" + every + "\" is not a whole number above 0";
            return false;
        }
    }
    for (const auto& k : KINDS) {
        if (kind == k.sName) {
            fault.kind = k.kind;
            return true;
        }
    }
    error = "--fault: no fault \"" + kind + "\" (garbage, drop, repeat, cut, foreign, starts)";
    return false;
}

// Reads a whole number from 1 to iMax and writes iCount only on success. A number too large for
// long comes back from strtol as the largest long, which is above the limits used here, so it is
// refused as well.
bool readCount(const std::string& text, int iMax, int& iCount)
{
    char* end = nullptr;
    const long iValue = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || iValue < 1 || iValue > iMax)
        return false;
    iCount = static_cast<int>(iValue);
    return true;
}

// N or MIN-MAX bytes a piece.
bool readChunk(const std::string& text, HandoverOptions& handover, std::string& error)
{
    // "5" has no dash and is read for both ends; "3-7" gives 3 and 7. The final comparison refuses
    // "7-3", since Handover draws from a uniform_int_distribution, which requires its lower bound
    // not to exceed the upper.
    const std::string::size_type dash = text.find('-');
    const bool bGood =
        readCount(text.substr(0, dash), MAX_CHUNK, handover.iChunkMin) &&
        readCount(dash == std::string::npos ? text : text.substr(dash + 1), MAX_CHUNK,
                  handover.iChunkMax) &&
        handover.iChunkMin <= handover.iChunkMax;
    if (!bGood)
        error = "--chunk wants bytes from 1 to " + std::to_string(MAX_CHUNK) +
                ", or MIN-MAX, got \"" + text + "\"";
    return bGood;
}

}  // namespace

bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error)
{
    // Lives across all --meter options, so a port counts as taken whether it came alone or within
    // a range.
    std::set<int> ports;
    // The rate as typed, for the message of the check after the loop.
    std::string sRate;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        // Returns at once, ahead of the checks after the loop, so --help needs no --meter. An
        // error in an argument before it is still reported first.
        if (name == "--help" || name == "-h") {
            options.bHelp = true;
            return true;
        }
        // Handled before a value is looked for; otherwise it would swallow the argument that
        // follows.
        if (name == "--spread") {
            options.bSpread = true;
            continue;
        }
        std::string::size_type equals = name.find('=');
        // Split at the first '=': "--meter=3=1.5,V" gives the name "--meter" and the value
        // "3=1.5,V".
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        } else if (i + 1 < argc) {
            // Takes the next argument whatever it looks like, and moves i past it so that it is
            // not read as an option.
            value = argv[++i];
        } else {
            // The name has not been compared with the valued options yet, so the message leaves
            // open which of the two is wrong.
            error = "\"" + name + "\" wants a value or is no option";
            return false;
        }

        if (name == "--meter") {
            std::vector<SimMeter> meters;
            if (!readMeters(value, meters, error))
                return false;
            for (SimMeter& meter : meters) {
                // insert reports false in second when the port is already in the set.
                if (!ports.insert(meter.iPort).second) {
                    error = "--meter: port " + std::to_string(meter.iPort) + " given twice";
                    return false;
                }
                options.meters.push_back(std::move(meter));
            }
        } else if (name == "--sent") {
            options.sSentLog = value;
        } else if (name == "--link") {
            options.sLinkDir = value;
        } else if (name == "--rate") {
            double dRate = 0;
            if (value == "max") {
                // The last --rate wins: max sets the flag, and a number further on clears it
                // again.
                options.bRateMax = true;
            } else if (readSeconds(value, dRate) && dRate > 0) {
                // readSeconds lets 0 through, so it is excluded separately before the division. A
                // rate of 2.5 becomes a period of 0.4 seconds.
                options.bRateMax = false;
                options.dPeriod = 1.0 / dRate;
                sRate = value;
            } else {
                error = "--rate wants frames per second or max, got \"" + value + "\"";
                return false;
            }
        } else if (name == "--duration" || name == "--silent-after") {
            // The two options differ only in where the seconds go, so a reference picks the field.
            double& dTarget = name == "--duration" ? options.dDuration : options.dSilentAfter;
            if (!readSeconds(value, dTarget)) {
                error = name + " wants seconds, got \"" + value + "\"";
                return false;
            }
        } else if (name == "--chunk") {
            if (!readChunk(value, options.handover, error))
                return false;
        } else if (name == "--burst") {
            if (!readCount(value, MAX_BURST, options.handover.iBurst)) {
                error = "--burst wants frames from 1 to " + std::to_string(MAX_BURST) + ", got \"" +
                        value + "\"";
                return false;
            }
        } else if (name == "--jitter") {
            double dMs = 0;
            if (!readSeconds(value, dMs) || dMs > 10000) {
                error = "--jitter wants milliseconds from 0 to 10000, got \"" + value + "\"";
                return false;
            }
            // Handover counts in seconds: 250 milliseconds are stored as 0.25, and the limit of
            // 10000 is 10 seconds.
            options.handover.dJitter = dMs / 1000;
        } else if (name == "--fault") {
            SimFault fault{};
            if (!readFault(value, fault, error))
                return false;
            // Each --fault adds to the list instead of replacing the one before.
            options.faults.push_back(fault);
        } else {
            error = "unknown option \"" + name + "\"";
            return false;
        }
    }
    if (options.meters.empty()) {
        error = "no --meter given";
        return false;
    }
    // A chunk size of 1 is also the default and cannot be told from it, so "--chunk 1 --burst 4"
    // is accepted; Handover then goes by the burst.
    if (options.handover.iBurst > 0 && options.handover.iChunkMax > 1) {
        error = "--chunk and --burst exclude each other (--burst 1: whole frames)";
        return false;
    }
    // Checked for each meter, because the same rate can suit one kind and not another. At 2400
    // baud a byte takes 10/2400 seconds and 14 bytes about 58 ms, so the 50 ms of --rate 20 are
    // too short; at 19200 baud 14 bytes take about 7.3 ms and the same rate fits.
    for (const SimMeter& meter : options.meters) {
        const FrameKind& kind = meter.script.kind();
        if (options.periodOf(kind) < SimOptions::FRAME_BYTES * kind.byteSeconds()) {
            error = "--rate " + sRate + " is faster than " + std::to_string(kind.iBaud) +
                    " baud allows (" + kind.sWord + "); say max";
            return false;
        }
    }
    return true;
}

// Returns a string literal, which lasts as long as the program and must not be freed.
const char* simUsage()
{
    // Adjacent literals are joined into one string, so each line needs its own \n. The figures in
    // it are written out by hand and do not follow the code: the 17 and 137 frames per second are
    // 2400 and 19200 baud divided by 10 bits and 14 bytes, and the port range 1-254 repeats the
    // check in readMeters. A change to an option, a limit or a kind of meter has to be made here
    // too.
    return "Usage: dt9062sim [OPTION...] --meter N[@DEVICE]=[KIND:]SCRIPT [--meter ...]\n"
           "Plays multimeters on pseudo-terminals: DT9062, FS9922 and ES51922 meters.\n"
           "\n"
           "  --meter N=SCRIPT      a meter for port N (1-254) on a new pseudo-terminal;\n"
           "                        N@DEVICE=SCRIPT sends to DEVICE instead, and\n"
           "                        FIRST-LAST=SCRIPT plays one on each port of the range;\n"
           "                        N=KIND:SCRIPT plays a meter of that kind (below)\n"
           "  --link DIR            creates DIR/comN -> device for each meter (a folder\n"
           "                        for TALLYVOLT_PORTS, made when missing); the links\n"
           "                        are removed on exit\n"
           "  --rate FPS|max        frames per second, default 2.5; max sends them back\n"
           "                        to back at the line's speed (about 17 at 2400 baud,\n"
           "                        137 for an ES51922 at 19200 baud)\n"
           "  --duration SEC        ends after SEC seconds (default: runs until a signal)\n"
           "  --spread              spreads the meters' frame starts evenly over one\n"
           "                        period, as independent meters would be\n"
           "  --sent FILE           notes every frame in FILE when its last byte is\n"
           "                        written: \"PORT FRAME SECONDS OK|SPOILT|LATE\", SECONDS\n"
           "                        on the monotonic clock, FRAME counted from 1; SPOILT\n"
           "                        when its 14 bytes did not go out whole and in order,\n"
           "                        LATE when a byte of it went out more than 10 ms\n"
           "                        after it was due (the machine held the simulator up)\n"
           "  --chunk N|MIN-MAX     hands the bytes on in pieces of N bytes (or of MIN to\n"
           "                        MAX at random), as a USB adapter does: a piece goes\n"
           "                        out when its last byte is due, across a frame's end\n"
           "                        when the next one follows at once; default 1 (each\n"
           "                        byte as it comes, as a UART)\n"
           "  --burst N             hands on N whole frames in one write, when the last\n"
           "                        one is due, as a network serial server may; --burst 1\n"
           "                        writes each frame whole\n"
           "  --jitter MS           each write goes out up to MS milliseconds late, at\n"
           "                        random (in order; the line keeps its pace)\n"
           "  --silent-after SEC    stops sending after SEC seconds, ports stay open\n"
           "                        (0: silent from the start, until SIGUSR1)\n"
           "  --fault KIND[:EVERY]  spoils every EVERY-th frame (default every frame) of\n"
           "                        every meter: garbage (4 bytes before the frame that\n"
           "                        cannot begin one), drop (byte 8 left out), repeat\n"
           "                        (byte 1 sent twice), cut (only bytes 1 to 7),\n"
           "                        foreign (0x7E, which no kind has there, in place of\n"
           "                        byte 8), starts (byte 1 fourteen times instead of\n"
           "                        the frame); may be given more than once\n"
           "  --help                this text\n"
           "\n"
           "KIND is the meter's chip or model, any case: dt9062 (the default), fs9922\n"
           "or its models ut61b ut61c ut61d vc830 (2400 baud 8N1), es51922 or ut61e\n"
           "(19200 baud 7O1; the bytes go out with bit 7 clear, a pseudo-terminal adds\n"
           "no parity). One kind per meter; meters of different kinds may play side\n"
           "by side.\n"
           "\n"
           "SCRIPT is DISPLAY[@SECONDS];DISPLAY[@SECONDS]... shown in turn for the given\n"
           "seconds (default 1), then again from the first. DISPLAY is comma-separated:\n"
           "first the digits as the meter shows them (-1.234, 0L for an overload,\n"
           "\" 1.5\" with a blank place), then in any order a unit (V mV A mA myA Ohm\n"
           "kOhm MOhm nF myF mF Hz kHz MHz % HFE degC degF, as far as the kind has it),\n"
           "AC or DC, and annunciators (Auto hold Diff Max Min Ton Diode Batt APO RS232\n"
           "UL Bar, as far as the kind has them). A display the kind cannot show is an\n"
           "error at the start.\n"
           "  dt9062: four places, also the letters L E F H P C A b d n o r t u; RS232.\n"
           "  fs9922: four digits, the point as shown (d.ddd dd.dd ddd.d dddd); Max Min\n"
           "    APO; Bar shows the bar graph (100 counts a segment). ut61b has no degC\n"
           "    or degF; vc830 sends diode mode as its Z1 symbol alone.\n"
           "  es51922: five digits; the range is the one whose display has the unit\n"
           "    and the point where the digits have them (1.2345,V: 2.2000 V;\n"
           "    123.45,mV: 220.00 mV); Ton and Diode pick continuity and diode, UL\n"
           "    marks under range; degF goes out as the nearest tenth of a degree C.\n"
           "  An overload names its range by the places after its point, blanks too:\n"
           "  \" 0.L \" stands where dd.dd does; without a point it is dddd on an\n"
           "  fs9922 and the unit's top range on an es51922.\n"
           "The digits may be ramp:START:STEP: START the first time the step comes up,\n"
           "one STEP more on each round after, back to START when the value no longer\n"
           "fits the places; or count: the number of the frame (1, 2, 3, ..., 9999, 0,\n"
           "1, ...; on an es51922 with as many zeros behind the point as the unit's\n"
           "coarsest range has), so that a gap in a logged column shows a lost frame.\n"
           "\n"
           "Example:\n"
           "  dt9062sim --link /tmp/ports --meter 3='1.234,V,DC@2;-0.5,mV,AC,hold@2' \\\n"
           "            --meter 4=ramp:20.0:0.1,degC --meter 5=ut61e:1.2345,V,DC,Auto \\\n"
           "            --meter 6=ut61d:count,V,DC\n"
           "  dt9062sim --link /tmp/ports --rate max --spread --meter 1-254=count,V\n"
           "  dt9062sim --link /tmp/ports --rate max --spread --chunk 3-7 --meter 1-64=count,V\n"
           "\n"
           "Prints \"comN DEVICE\" per meter, then \"ready\". Options hold for all meters;\n"
           "for different rates or faults run one simulator each with the same --link.\n"
           "SIGTERM, SIGINT, SIGHUP end it (removing the links); SIGUSR1 silences the\n"
           "meters or lets them speak again.\n"
           "Like a real port, which receives nothing while no program holds it open, a\n"
           "pseudo-terminal keeps no more than the last few frames unread until a\n"
           "program opens it exclusively (TIOCEXCL, as tallyvolt does); a buffer left\n"
           "to fill up is emptied.\n";
}
