#include "mqttfixture.h"

#include "tallyvoltcommand.h"
#include "textparts.h"

void MqttE2eTest::SetUp()
{
    std::string sWhy;
    if (!mqttToolsAvailable(sWhy))
        GTEST_SKIP() << sWhy;
}

void MqttE2eTest::startMeters(const std::vector<std::string>& args)
{
    meters = std::make_unique<MeterSim>(ports.path(), args);
}

std::unique_ptr<ConsoleRun> MqttE2eTest::run(const std::vector<std::string>& args,
                                             const std::vector<std::string>& env)
{
    ConsoleCommand command = tallyvoltCommand(ports.path());
    command.env.insert(command.env.end(), env.begin(), env.end());
    return std::make_unique<ConsoleRun>(command, args, work.path());
}

std::vector<std::string> MqttE2eTest::fileLines(const std::string& sFile) const
{
    return linesOf(work.read(sFile));
}

bool MqttE2eTest::waitForLines(ConsoleRun& console, const std::string& sFile, std::size_t n,
                               int timeoutMs) const
{
    // A quiet console wakes no one: the file is looked at every 100 ms.
    const double msEnd = monotonicMs() + timeoutMs;
    while (countLines(work.read(sFile)) < static_cast<int>(n)) {
        if (monotonicMs() > msEnd)
            return false;
        console.waitUntil([](const std::string&) { return false; }, 100);
    }
    return true;
}

void MqttE2eTest::endRun(ConsoleRun& console) const
{
    console.type("q");
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 0)) << console.output();
}
