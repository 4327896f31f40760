#include "linewriter.h"

#include "consoletext.h"

void LineWriter::write(const std::string& sText)
{
    if (pLogfile)
        pLogfile->writeLine(bUtf8 ? cp850ToUtf8(sText) : sText);
    console.line(sText);
}
