#ifndef TALLYVOLT_TEST_E2ETEXTS_H
#define TALLYVOLT_TEST_E2ETEXTS_H

#include <cstddef>
#include <string>

// Generous limits: the waits that matter are the program's own (the probe
// of a silent port, the time-out), and a loaded machine may be slow.
constexpr int START_MS = 10000;
constexpr int EXIT_MS = 10000;

// Texts of the console, as the program writes them (code page 850).
extern const std::string SEARCH;         // "Suche DT-9062  "
extern const std::string BACK_TO_START;  // 8 blanks, 80 backspaces
extern const std::string ANNOUNCEMENT;   // "Messung läuft, ...", line end
extern const std::string STARS;          // 53 asterisks, line end
// The line of stars seen from the line before: unlike STARS alone, not
// found in the banner.
extern const std::string STARS_LINE;

// The five banner lines, each with its line end. The fourth, a notice in
// the program's own words, is taken from output after its shape is checked.
std::string expectBanner(const std::string& output);
// Where the five lines of the banner end in output.
size_t bannerEnd(const std::string& output);
// The output without the spinner's steps (a backspace and one of | / - \)
// behind each search text: how many steps a probe takes depends on timing.
std::string withoutSpinner(const std::string& output);
// The characters of those steps, in the order drawn.
std::string spinnerSteps(const std::string& output);
// The first line of the summary that ends a run, with the empty line
// before it: "\nZusammenfassung der Messung (".
extern const std::string SUMMARY;
// The output without the summary at its end.
std::string withoutSummary(const std::string& output);
// The summary at the end of output, from its first line on; "" when it
// has none.
std::string summaryOf(const std::string& output);
// What follows the first occurrence of marker, or "" when it is missing.
std::string after(const std::string& output, const std::string& marker);
// The console up to the end of the announcement (its line of stars), and
// what follows it: header, data lines and errors of the run, without the
// summary.
std::string untilRun(const std::string& output);
std::string afterAnnouncement(const std::string& output);

// The help file as a user of one system reads it: text without the
// section whose heading line is sHeading ("WINDOWS" for Linux, "LINUX" for
// Windows), which runs up to the next line that starts unindented.
std::string withoutSection(const std::string& text, const std::string& sHeading);

#endif
