#include "tallyvoltcommand.h"

ConsoleCommand tallyvoltCommand(const std::string& sPortDir, const std::string& sLocale)
{
    return {TALLYVOLT_BIN,
            {"tallyvolt"},
            {"TALLYVOLT_PORTS=" + sPortDir, "LC_ALL=" + sLocale, "TZ=UTC"},
            ""};
}
