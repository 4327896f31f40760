#include "outputs.h"

#include "consoleoutput.h"
#include "logoutput.h"

LineOutputs runOutputs(const RunSettings& settings, LogFile& logfile, ConsoleWriter* pConsole)
{
    LineOutputs outputs;
    if (settings.bFileoutput)
        outputs.push_back(std::make_unique<LogOutput>(logfile, settings.bUtf8));
    outputs.push_back(std::make_unique<ConsoleOutput>(pConsole));
    return outputs;
}
