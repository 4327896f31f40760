#include "simoptions.h"

#include <cstdlib>
#include <set>

namespace {

bool readSeconds(const std::string& text, double& dSeconds)
{
    char* end = nullptr;
    dSeconds = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && dSeconds >= 0 && dSeconds < 1e9;
}

// N=SCRIPT, N@DEVICE=SCRIPT, or FIRST-LAST=SCRIPT for a meter on each port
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
    std::string::size_type at = port.find('@');
    if (at != std::string::npos) {
        meter.sDevice = port.substr(at + 1);
        port.erase(at);
    }
    std::string last = port;
    std::string::size_type dash = port.find('-');
    if (dash != std::string::npos && at == std::string::npos) {
        last = port.substr(dash + 1);
        port.erase(dash);
    }
    char* end = nullptr;
    long iPort = std::strtol(port.c_str(), &end, 10);
    bool bGood = !port.empty() && *end == '\0' && iPort >= 1 && iPort <= 254;
    long iLast = std::strtol(last.c_str(), &end, 10);
    bGood = bGood && !last.empty() && *end == '\0' && iLast >= iPort && iLast <= 254;
    if (!bGood) {
        error = "--meter: port \"" + text.substr(0, equals) +
                "\" is not a number from 1 to 254, nor a range of them";
        return false;
    }
    if (at != std::string::npos && meter.sDevice.empty()) {
        error = "--meter: no device after '@' in \"" + text + "\"";
        return false;
    }
    if (!meter.script.parse(text.substr(equals + 1), error))
        return false;
    for (long i = iPort; i <= iLast; ++i) {
        meter.iPort = static_cast<int>(i);
        meters.push_back(meter);
    }
    return true;
}

bool readFault(const std::string& text, SimFault& fault, std::string& error)
{
    static const struct {
        const char* sName;
        SimFault::Kind kind;
    } KINDS[] = {{"garbage", SimFault::GARBAGE}, {"drop", SimFault::DROP},
                 {"repeat", SimFault::REPEAT},   {"cut", SimFault::CUT},
                 {"foreign", SimFault::FOREIGN}, {"starts", SimFault::STARTS}};
    std::string::size_type colon = text.find(':');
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
    error = "--fault: no fault \"" + kind + "\" (garbage, drop, repeat, cut, foreign, starts)";
    return false;
}

}  // namespace

bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error)
{
    std::set<int> ports;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        if (name == "--help" || name == "-h") {
            options.bHelp = true;
            return true;
        }
        if (name == "--spread") {
            options.bSpread = true;
            continue;
        }
        std::string::size_type equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = "\"" + name + "\" wants a value or is no option";
            return false;
        }

        if (name == "--meter") {
            std::vector<SimMeter> meters;
            if (!readMeters(value, meters, error))
                return false;
            for (SimMeter& meter : meters) {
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
                options.dPeriod = 14 * BYTE_SECONDS;
            } else if (readSeconds(value, dRate) && dRate > 0) {
                options.dPeriod = 1.0 / dRate;
                if (options.dPeriod < 14 * BYTE_SECONDS) {
                    error = "--rate " + value + " is faster than 2400 baud allows; say max";
                    return false;
                }
            } else {
                error = "--rate wants frames per second or max, got \"" + value + "\"";
                return false;
            }
        } else if (name == "--duration" || name == "--silent-after") {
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
    if (options.meters.empty()) {
        error = "no --meter given";
        return false;
    }
    return true;
}

const char* simUsage()
{
    return "Usage: dt9062sim [OPTION...] --meter N[@DEVICE]=SCRIPT [--meter ...]\n"
           "Plays DT9062 multimeters on pseudo-terminals.\n"
           "\n"
           "  --meter N=SCRIPT      a meter for port N (1-254) on a new pseudo-terminal;\n"
           "                        N@DEVICE=SCRIPT sends to DEVICE instead, and\n"
           "                        FIRST-LAST=SCRIPT plays one on each port of the range\n"
           "  --link DIR            creates DIR/comN -> device for each meter (a folder\n"
           "                        for TALLYVOLT_PORTS, made when missing); the links\n"
           "                        are removed on exit\n"
           "  --rate FPS|max        frames per second, default 2.5; max sends them back\n"
           "                        to back at 2400 baud (about 17)\n"
           "  --duration SEC        ends after SEC seconds (default: runs until a signal)\n"
           "  --spread              spreads the meters' frame starts evenly over one\n"
           "                        period, as independent meters would be\n"
           "  --sent FILE           notes every frame in FILE when its last byte is\n"
           "                        written: \"PORT FRAME SECONDS OK|SPOILT|LATE\", SECONDS\n"
           "                        on the monotonic clock, FRAME counted from 1; SPOILT\n"
           "                        when its 14 bytes did not go out whole and in order,\n"
           "                        LATE when a byte of it went out more than 10 ms\n"
           "                        after it was due (the machine held the simulator up)\n"
           "  --silent-after SEC    stops sending after SEC seconds, ports stay open\n"
           "                        (0: silent from the start, until SIGUSR1)\n"
           "  --fault KIND[:EVERY]  spoils every EVERY-th frame (default every frame):\n"
           "                        garbage (4 foreign bytes before the frame), drop\n"
           "                        (byte 8 left out), repeat (byte 1 sent twice),\n"
           "                        cut (only bytes 1 to 7), foreign (0x7E in place of\n"
           "                        byte 8), starts (byte 1 fourteen times instead of\n"
           "                        the frame); may be given more than once\n"
           "  --help                this text\n"
           "\n"
           "SCRIPT is DISPLAY[@SECONDS];DISPLAY[@SECONDS]... shown in turn for the given\n"
           "seconds (default 1), then again from the first. DISPLAY is comma-separated:\n"
           "first the digits as the meter shows them (-1.234, 0L for an overload,\n"
           "\" 1.5\" with a blank place, letters L E F H P C A b d n o r t u), then in any\n"
           "order a unit (V mV kOhm MOhm myA nF Hz % HFE degC), AC or DC, and\n"
           "annunciators (Auto RS232 Diode Ton Diff hold Batt). The digits may be\n"
           "ramp:START:STEP: START the first time the step comes up, one STEP more on\n"
           "each round after, back to START when the value no longer fits; or count:\n"
           "the number of the frame (1, 2, 3, ..., 9999, 0, 1, ...), so that a gap in\n"
           "a logged column shows a lost frame.\n"
           "\n"
           "Example:\n"
           "  dt9062sim --link /tmp/ports --meter 3='1.234,V,DC@2;-0.5,mV,AC,hold@2' \\\n"
           "            --meter 4=ramp:20.0:0.1,degC\n"
           "  dt9062sim --link /tmp/ports --rate max --spread --meter 1-254=count,V\n"
           "\n"
           "Prints \"comN DEVICE\" per meter, then \"ready\". Options hold for all meters;\n"
           "for different rates or faults run one simulator each with the same --link.\n"
           "SIGTERM, SIGINT, SIGHUP end it (removing the links); SIGUSR1 silences the\n"
           "meters or lets them speak again.\n"
           "Like a real port, which receives nothing while no program holds it open, a\n"
           "pseudo-terminal keeps no old frames until a program opens it exclusively\n"
           "(TIOCEXCL, as tallyvolt does); a buffer left to fill up is emptied.\n";
}
