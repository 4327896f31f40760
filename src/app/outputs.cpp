#include "outputs.h"

#include "consoleoutput.h"
#include "logoutput.h"
#include "mqttoutput.h"

LineOutputs runOutputs(const RunSettings& settings, LogFile& logfile, ConsoleWriter* pConsole)
{
    LineOutputs outputs;
    if (settings.bFileoutput)
        outputs.push_back(std::make_unique<LogOutput>(logfile, settings.bUtf8));
    outputs.push_back(std::make_unique<ConsoleOutput>(pConsole));
    // The header is no business of other machines: the broker's link is
    // made for the loop's list alone.
    if (settings.mqtt.wanted() && pConsole)
        outputs.push_back(std::make_unique<MqttOutput>(settings.mqtt, settings.bJson, *pConsole));
    return outputs;
}
