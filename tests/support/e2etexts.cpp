/*
 * Cuts the captured console output into parts that tests can compare exactly: banner,
 * announcement, run and summary. The functions leave their input alone and return new strings,
 * found by searching for the marker texts below. untilRun() and afterAnnouncement() split at the
 * same STARS_LINE, and afterAnnouncement() then drops the summary as well. expectBanner() also
 * checks through gtest, so a bad notice line fails the test that is running.
 */
#include "e2etexts.h"

#include <gtest/gtest.h>

#include <cstring>

const std::string SEARCH = "Suche DT-9062  ";
const std::string BACK_TO_START = std::string(8, ' ') + std::string(80, '\b');
// The escape \x84 ends at the u because that is no hex digit; before a digit or a letter from a to
// f the literal would have to be split.
const std::string ANNOUNCEMENT = "Messung l\x84uft, Beenden mit beliebiger Taste\n";
const std::string STARS = std::string(53, '*') + "\n";
const std::string STARS_LINE = "\n" + STARS;
const std::string SUMMARY = "\nZusammenfassung der Messung (";

namespace {

// Where line k, counted from 0, begins; the end of output when it has fewer.
size_t lineStart(const std::string& output, int k)
{
    size_t iStart = 0;
    for (int i = 0; i < k; ++i) {
        size_t iEnd = output.find('\n', iStart);
        if (iEnd == std::string::npos)
            return output.size();
        iStart = iEnd + 1;
    }
    return iStart;
}

// The output with the spinner's steps taken out; their characters, in
// order, go to sSteps.
std::string splitSpinner(const std::string& output, std::string& sSteps)
{
    std::string sOut = output;
    for (size_t pos = sOut.find(SEARCH); pos != std::string::npos; pos = sOut.find(SEARCH, pos)) {
        pos += SEARCH.size();
        // Erasing two characters at pos moves the next step to pos, so pos stays put: "\b|\b/"
        // gives the steps "|/". strchr also finds the terminating zero, hence the separate test
        // for '\0'.
        while (pos + 1 < sOut.size() && sOut[pos] == '\b' && std::strchr("|/-\\", sOut[pos + 1])
               && sOut[pos + 1] != '\0') {
            sSteps += sOut[pos + 1];
            sOut.erase(pos, 2);
        }
    }
    return sOut;
}

}  // namespace

size_t bannerEnd(const std::string& output)
{
    return lineStart(output, 5);
}

std::string expectBanner(const std::string& output)
{
    const std::string sFrame(79, '*');
    const size_t iNotice = lineStart(output, 3);
    const std::string sNotice = output.substr(iNotice, lineStart(output, 4) - iNotice);
    // 79 columns and the line end; output with too few lines gives an empty notice and ends here
    // too, before the substr calls below.
    if (sNotice.size() != 80) {
        ADD_FAILURE() << "no banner of 79 columns in " << testing::PrintToString(output);
        return {};
    }
    EXPECT_EQ(sNotice.substr(0, 15), "*" + std::string(14, ' '));
    EXPECT_EQ(sNotice.substr(sNotice.size() - 16), std::string(14, ' ') + "*\n");
    return sFrame + "\n"
           + "*              Datenlogger f\x81r Digitalmultimeter DIGITEK DT9062               *\n"
           + "*                               Version 1.1                                   *\n"
           + sNotice + sFrame + "\n";
}

std::string withoutSpinner(const std::string& output)
{
    std::string sSteps;
    return splitSpinner(output, sSteps);
}

std::string spinnerSteps(const std::string& output)
{
    std::string sSteps;
    splitSpinner(output, sSteps);
    return sSteps;
}

std::string after(const std::string& output, const std::string& marker)
{
    size_t pos = output.find(marker);
    return pos == std::string::npos ? std::string() : output.substr(pos + marker.size());
}

std::string untilRun(const std::string& output)
{
    size_t pos = output.find(STARS_LINE);
    return pos == std::string::npos ? output : output.substr(0, pos + STARS_LINE.size());
}

std::string withoutSummary(const std::string& output)
{
    // The match starts at the line end directly before the heading, so "x\n\nZusammenfassung der
    // Messung (" leaves "x\n".
    const size_t pos = output.rfind(SUMMARY);
    return pos == std::string::npos ? output : output.substr(0, pos);
}

std::string summaryOf(const std::string& output)
{
    const size_t pos = output.rfind(SUMMARY);
    return pos == std::string::npos ? std::string() : output.substr(pos + 1);
}

std::string afterAnnouncement(const std::string& output)
{
    return withoutSummary(after(output, STARS_LINE));
}

std::string withoutSection(const std::string& text, const std::string& sHeading)
{
    // The leading line end keeps the heading from matching inside a line; a heading on the very
    // first line is therefore not found.
    const size_t iStart = text.find("\n" + sHeading + "\n");
    if (iStart == std::string::npos)
        return text;
    size_t iEnd = iStart + 1 + sHeading.size() + 1;
    // The next heading: a line that neither is empty nor begins indented.
    while (iEnd < text.size() && (text[iEnd] == ' ' || text[iEnd] == '\n')) {
        const size_t iLineEnd = text.find('\n', iEnd);
        iEnd = iLineEnd == std::string::npos ? text.size() : iLineEnd + 1;
    }
    return text.substr(0, iStart + 1) + text.substr(iEnd);
}
