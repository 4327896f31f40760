#include "e2efixture.h"

void E2eTest::startMeters(const std::vector<std::string>& args)
{
    meters = std::make_unique<MeterSim>(ports.path(), args);
}

std::unique_ptr<ConsoleRun> E2eTest::run(const std::vector<std::string>& args,
                                         const std::string& sLocale,
                                         const std::string& sTypedAhead)
{
    const ConsoleCommand command{
        TALLYVOLT_BIN,
        {"tallyvolt"},
        {"TALLYVOLT_PORTS=" + ports.path(), "LC_ALL=" + sLocale, "TZ=UTC"},
        ""};
    return std::make_unique<ConsoleRun>(command, args, work.path(), sTypedAhead);
}
