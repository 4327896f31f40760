/*
 * Filters the embedded help text line by line, dropping the other system's section and copying all
 * other bytes, line ends included, unchanged.
 */
#include "helptext.h"

#include <cctype>
#include <cstddef>

extern const unsigned char HELP_FILE_BYTES[];
extern const std::size_t HELP_FILE_SIZE;

namespace {

// A heading stands at the start of its line, every other line but the
// first (the title) is indented or empty.
bool isHeading(const std::string& sLine)
{
    return !sLine.empty() && sLine[0] != ' ' && sLine[0] != '\r' && sLine[0] != '\n';
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string withoutLineEnd(const std::string& sLine)
{
    return sLine.substr(0, sLine.find_first_of("\r\n"));
}

}  // namespace

std::string helpFileText()
{
    return std::string(reinterpret_cast<const char*>(HELP_FILE_BYTES), HELP_FILE_SIZE);
}

std::string helpText(const std::string& sSystemName)
{
    // Any name but Windows, in whatever case, drops the WINDOWS section.
    const std::string sOther = upper(sSystemName) == "WINDOWS" ? "LINUX" : "WINDOWS";
    const std::string sFile = helpFileText();
    std::string sText;
    bool bSkipping = false;
    for (std::size_t i = 0; i < sFile.size();) {
        std::size_t iEnd = sFile.find('\n', i);
        // The newline stays with its line, and a last line without one ends at the file's size.
        iEnd = iEnd == std::string::npos ? sFile.size() : iEnd + 1;
        const std::string sLine = sFile.substr(i, iEnd - i);
        // Each heading decides anew, so a skip ends at the next different heading; the title at
        // offset 0 is never tested.
        if (i > 0 && isHeading(sLine))
            bSkipping = withoutLineEnd(sLine) == sOther;
        if (!bSkipping)
            sText += sLine;
        i = iEnd;
    }
    return sText;
}
