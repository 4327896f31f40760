/*
 * Turns the simulator's command line into SimOptions and holds its help text. parseSimOptions
 * splits each argument into a name and a value, then hands meters, faults and seconds to small
 * readers that check the text. The first mistake ends the parse with false and a message in error,
 * leaving options partly filled. Meters and faults add up when repeated, while for the other
 * options the last one given counts.
 */
#include "simoptions.h"

#include <cstdlib>
#include <set>

namespace {

bool readSeconds(const std::string& text, double& dSeconds)
{
    char* end = nullptr;
    dSeconds = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "5s" fails at the 's'. The range also refuses "inf", and
    // "nan" fails because its comparisons are false. dSeconds has been overwritten by then, even
    // on failure.
    return !text.empty() && *end == '\0' && dSeconds >= 0 && dSeconds < 1e9;
}

bool readMeter(const std::string& text, SimMeter& meter, std::string& error)
{
    // The first '=' ends the port part, so a device name cannot contain one. "3@/dev/ttyS0=1.5,V"
    // gives port 3, device "/dev/ttyS0" and script "1.5,V".
    std::string::size_type equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--meter wants N=SCRIPT, got \"" + text + "\"";
        return false;
    }
    std::string port = text.substr(0, equals);
    std::string::size_type at = port.find('@');
    if (at != std::string::npos) {
        meter.sDevice = port.substr(at + 1);
        port.erase(at);
    }
    char* end = nullptr;
    long iPort = std::strtol(port.c_str(), &end, 10);
    // A number too large for long needs no check of its own: strtol returns its limit, which is
    // out of range here.
    if (port.empty() || *end != '\0' || iPort < 1 || iPort > 254) {
        error = "--meter: port \"" + port + "\" is not a number from 1 to 254";
        return false;
    }
    // at still tells whether an '@' was written, though it has been cut from port. An empty
    // sDevice alone would not tell "3@=..." from "3=...".
    if (at != std::string::npos && meter.sDevice.empty()) {
        error = "--meter: no device after '@' in \"" + text + "\"";
        return false;
    }
    meter.iPort = static_cast<int>(iPort);
    return meter.script.parse(text.substr(equals + 1), error);
}

bool readFault(const std::string& text, SimFault& fault, std::string& error)
{
    static const struct {
        const char* sName;
        SimFault::Kind kind;
    } KINDS[] = {{"garbage", SimFault::GARBAGE}, {"drop", SimFault::DROP},
                 {"repeat", SimFault::REPEAT},   {"cut", SimFault::CUT}};
    std::string::size_type colon = text.find(':');
    // Without a colon substr takes the whole text and every frame is hit: "drop" gives DROP with
    // iEvery 1, "drop:3" gives 3. "drop:" is refused for its empty count, before the kind is
    // looked up.
    std::string kind = text.substr(0, colon);
    fault.iEvery = 1;
    if (colon != std::string::npos) {
        std::string every = text.substr(colon + 1);
        char* end = nullptr;
        fault.iEvery = std::strtol(every.c_str(), &end, 10);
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
    error = "--fault: no fault \"" + kind + "\" (garbage, drop, repeat, cut)";
    return false;
}

}  // namespace

bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error)
{
    std::set<int> ports;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        // Help ends the parse at once with true, skipping the later arguments and the check for
        // meters. Callers must therefore look at bHelp before they use the meters.
        if (name == "--help" || name == "-h") {
            options.bHelp = true;
            return true;
        }
        // Both "--name=value" and "--name value" are taken. Only the first '=' splits, so
        // "--meter=3=1.5,V" leaves "3=1.5,V" as the value.
        std::string::size_type equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        } else if (i + 1 < argc) {
            // The next argument is taken as it stands, even with leading dashes: "--link --rate"
            // names a folder "--rate". This lets values such as negative readings through.
            value = argv[++i];
        } else {
            error = "\"" + name + "\" wants a value or is no option";
            return false;
        }

        if (name == "--meter") {
            SimMeter meter;
            if (!readMeter(value, meter, error))
                return false;
            // insert reports false in second when the port is already there, so each port belongs
            // to one meter.
            if (!ports.insert(meter.iPort).second) {
                error = "--meter: port " + std::to_string(meter.iPort) + " given twice";
                return false;
            }
            options.meters.push_back(std::move(meter));
        } else if (name == "--link") {
            options.sLinkDir = value;
        } else if (name == "--rate") {
            double dRate = 0;
            if (value == "max") {
                // The shortest period is the time of 14 bytes on the line, frames sent back to
                // back.
                options.dPeriod = 14 * BYTE_SECONDS;
            } else if (readSeconds(value, dRate) && dRate > 0) {
                options.dPeriod = 1.0 / dRate;
                // For example, 20 frames per second make a period of 0.05 s, less than the roughly
                // 0.059 s that 14 bytes take at about 17 frames per second.
                if (options.dPeriod < 14 * BYTE_SECONDS) {
                    error = "--rate " + value + " is faster than 2400 baud allows; say max";
                    return false;
                }
            } else {
                error = "--rate wants frames per second or max, got \"" + value + "\"";
                return false;
            }
        } else if (name == "--duration" || name == "--silent-after") {
            // The reference lets one check and one message serve both options; 0 is accepted for
            // either.
            double& dTarget = name == "--duration" ? options.dDuration : options.dSilentAfter;
            if (!readSeconds(value, dTarget)) {
                error = name + " wants seconds, got \"" + value + "\"";
                return false;
            }
        } else if (name == "--fault") {
            SimFault fault{};
            if (!readFault(value, fault, error))
                return false;
            options.faults.push_back(fault);
        } else {
            error = "unknown option \"" + name + "\"";
            return false;
        }
    }
    // Checked after the loop because options may come in any order.
    if (options.meters.empty()) {
        error = "no --meter given";
        return false;
    }
    return true;
}

const char* simUsage()
{
    // The names and limits here repeat those in the parsing code, such as ports 1 to 254 and the
    // four fault kinds, so a change there needs one here too. The same holds for the list of kinds
    // in readFault's message.
    return "Usage: dt9062sim [OPTION...] --meter N[@DEVICE]=SCRIPT [--meter ...]\n"
           "Plays DT9062 multimeters on pseudo-terminals.\n"
           "\n"
           "  --meter N=SCRIPT      a meter for port N (1-254) on a new pseudo-terminal;\n"
           "                        N@DEVICE=SCRIPT sends to DEVICE instead\n"
           "  --link DIR            creates DIR/comN -> device for each meter (a folder\n"
           "                        for TALLYVOLT_PORTS, made when missing); the links\n"
           "                        are removed on exit\n"
           "  --rate FPS|max        frames per second, default 2.5; max sends them back\n"
           "                        to back at 2400 baud (about 17)\n"
           "  --duration SEC        ends after SEC seconds (default: runs until a signal)\n"
           "  --silent-after SEC    stops sending after SEC seconds, ports stay open\n"
           "                        (0: silent from the start, until SIGUSR1)\n"
           "  --fault KIND[:EVERY]  spoils every EVERY-th frame (default every frame):\n"
           "                        garbage (4 foreign bytes before the frame), drop\n"
           "                        (byte 8 left out), repeat (byte 1 sent twice),\n"
           "                        cut (only bytes 1 to 7); may be given more than once\n"
           "  --help                this text\n"
           "\n"
           "SCRIPT is DISPLAY[@SECONDS];DISPLAY[@SECONDS]... shown in turn for the given\n"
           "seconds (default 1), then again from the first. DISPLAY is comma-separated:\n"
           "first the digits as the meter shows them (-1.234, 0L for an overload,\n"
           "\" 1.5\" with a blank place, letters L E F H P C A b d n o r t u), then in any\n"
           "order a unit (V mV kOhm MOhm myA nF Hz % HFE degC), AC or DC, and\n"
           "annunciators (Auto RS232 Diode Ton Diff hold Batt). The digits may be\n"
           "ramp:START:STEP: START the first time the step comes up, one STEP more on\n"
           "each round after, back to START when the value no longer fits.\n"
           "\n"
           "Example:\n"
           "  dt9062sim --link /tmp/ports --meter 3='1.234,V,DC@2;-0.5,mV,AC,hold@2' \\\n"
           "            --meter 4=ramp:20.0:0.1,degC\n"
           "\n"
           "Prints \"comN DEVICE\" per meter, then \"ready\". Options hold for all meters;\n"
           "for different rates or faults run one simulator each with the same --link.\n"
           "SIGTERM, SIGINT, SIGHUP end it (removing the links); SIGUSR1 silences the\n"
           "meters or lets them speak again.\n"
           "Like a real port, which receives nothing while no program holds it open, a\n"
           "pseudo-terminal keeps no old frames until a program opens it exclusively\n"
           "(TIOCEXCL, as tallyvolt does); a buffer left to fill up is emptied.\n";
}
