#include "runsettings.h"

#include <cstring>

const char DEFAULT_FILENAME_FORMAT[] = "dt9062_#d(yyyymmdd)_#t(hhmmss).txt";
const char DEFAULT_HEADER_FORMAT[] = "Start am #d um #t Uhr\nNr.\tZeit\t\t{#p [#u]\t}";
// Each value with its unit beside it: a meter that changes range or
// function mid-run must not be logged under the header's first unit.
const char DEFAULT_LINE_FORMAT[] = "#n\t#e\t{#v(5)\t#u\t}";

static_assert(sizeof DEFAULT_FILENAME_FORMAT <= RunSettings::FILENAME_SIZE, "");
static_assert(sizeof DEFAULT_HEADER_FORMAT <= RunSettings::HEADER_SIZE, "");
static_assert(sizeof DEFAULT_LINE_FORMAT <= RunSettings::LINE_SIZE, "");

RunSettings::RunSettings()
    : sFilenameFormat(), sHeaderFormat(), sLineFormat(), sFilenameBuffer()
{
    std::strcpy(sHeaderFormat, DEFAULT_HEADER_FORMAT);
    std::strcpy(sLineFormat, DEFAULT_LINE_FORMAT);
    std::string sUnknown;
    kindsOf("", kinds, sUnknown);
}
