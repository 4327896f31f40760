/*
 * Passes a line to the outputs in list order until one throws.
 */
#include "linewriter.h"

void LineWriter::write(const DataLine& line)
{
    for (const std::unique_ptr<LineOutput>& pOutput : outputs)
        pOutput->line(line);
}
