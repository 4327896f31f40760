/*
 * Launches simulated meters and the program under test on the same port folder; the fixture keeps
 * the meters, the caller owns each run.
 */
#include "e2efixture.h"

#include <sys/stat.h>

#include "tallyvoltcommand.h"

void E2eTest::startMeters(const std::vector<std::string>& args)
{
    // On a second call the new simulator is constructed before the old one is destroyed.
    meters = std::make_unique<MeterSim>(ports.path(), args);
}

std::unique_ptr<ConsoleRun> E2eTest::run(const std::vector<std::string>& args,
                                         const std::string& sLocale,
                                         const std::string& sTypedAhead)
{
    return std::make_unique<ConsoleRun>(tallyvoltCommand(ports.path(), sLocale), args, work.path(),
                                        sTypedAhead);
}

std::unique_ptr<ConsoleRun> E2eTest::runUnprivileged(const std::vector<std::string>& args)
{
    // 0755 lets other users enter and list the folder, but only its owner create files there.
    chmod(ports.path().c_str(), 0755);
    chmod(work.path().c_str(), 0755);
    ConsoleCommand command = tallyvoltCommand(ports.path());
    command.bUnprivileged = true;
    return std::make_unique<ConsoleRun>(command, args, work.path());
}
