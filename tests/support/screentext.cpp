/*
 * Replays terminal output on a grid of cells and returns the text left on it. screenText walks
 * through the bytes, passing printable characters and simple controls to Screen and sequences
 * after "ESC [" to controlSequence, which returns the index to go on from. Screen keeps rows that
 * have left the terminal's window, and iTop marks where the window begins, so cursor addresses
 * count from there.
 */
#include "screentext.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int ROWS = 24;  // the height of ConsoleRun's terminal

// The screen as cells, each holding one character in UTF-8.
class Screen {
public:
    explicit Screen(int iColumns) : iColumns(iColumns) {}

    void put(const std::string& sChar)
    {
        // The wrap waits for the next character. After 80 characters in 80 columns iCol is 80, and
        // a following "\r\n" leads to the next row without leaving a blank one between.
        if (iCol >= iColumns) {
            iCol = 0;
            down(1);
        }
        cell(iRow, iCol) = sChar;
        ++iCol;
    }
    void carriageReturn() { iCol = 0; }
    void down(int n)
    {
        iRow += n;
        // The window moves down just far enough to hold the cursor: on reaching row 24, iTop
        // becomes 1, and row 0 stays in rows. It never moves back up.
        iTop = std::max(iTop, iRow - (ROWS - 1));
    }
    void up(int n) { iRow = std::max(iTop, iRow - n); }
    void right(int n) { iCol = std::min(iColumns - 1, iCol + n); }
    void left(int n) { iCol = std::max(0, std::min(iCol, iColumns) - n); }
    void column(int n) { iCol = std::clamp(n - 1, 0, iColumns - 1); }
    void moveTo(int iScreenRow, int iScreenCol)
    {
        // Positions count from 1 within the window: with iTop 5, row 3 and column 10 become iRow 7
        // and iCol 9.
        iRow = iTop + std::max(0, iScreenRow - 1);
        column(iScreenCol);
    }
    // Stops lie at multiples of 8: from column 5 to 8, from 8 to 16. From 75 in 80 columns the
    // stop would be 80, so the cursor halts at 79.
    void tab() { iCol = std::min(iColumns - 1, (iCol / 8 + 1) * 8); }
    // 0: from the cursor to the end, 1: from the start to the cursor, 2: all.
    void eraseLine(int iMode)
    {
        std::vector<std::string>& line = row(iRow);
        if (iMode == 0 && static_cast<int>(line.size()) > iCol)
            line.resize(static_cast<size_t>(iCol));
        else if (iMode == 1)
            for (int i = 0; i <= iCol && i < static_cast<int>(line.size()); ++i)
                line[static_cast<size_t>(i)] = " ";
        else if (iMode == 2)
            line.clear();
    }
    void eraseDisplay(int iMode)
    {
        if (iMode == 0) {
            // This also creates the cursor's row if it was missing, so the resize below only ever
            // cuts off rows.
            eraseLine(0);
            rows.resize(std::min(rows.size(), static_cast<size_t>(iRow) + 1));
        } else if (iMode >= 2) {
            // Rows above the window survive, and the cursor stays where it is.
            for (size_t r = static_cast<size_t>(iTop); r < rows.size(); ++r)
                rows[r].clear();
        }
    }

    std::string text() const
    {
        std::string sText;
        for (const std::vector<std::string>& line : rows) {
            std::string sLine;
            for (const std::string& sChar : line)
                sLine += sChar;
            // For a line of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the
            // whole line is erased.
            sLine.erase(sLine.find_last_not_of(' ') + 1);
            sText += sLine + "\n";
        }
        while (!sText.empty() && sText.back() == '\n')
            sText.pop_back();
        return sText;
    }

private:
    // Growing rows may move the lines in memory, so a reference from here holds only until the
    // next call that adds a row.
    std::vector<std::string>& row(int r)
    {
        if (rows.size() <= static_cast<size_t>(r))
            rows.resize(static_cast<size_t>(r) + 1);
        return rows[static_cast<size_t>(r)];
    }
    std::string& cell(int r, int c)
    {
        std::vector<std::string>& line = row(r);
        // Cells skipped by a cursor move become blanks, so later text keeps its column.
        if (line.size() <= static_cast<size_t>(c))
            line.resize(static_cast<size_t>(c) + 1, " ");
        return line[static_cast<size_t>(c)];
    }

    int iColumns;
    int iRow = 0;
    int iCol = 0;
    int iTop = 0;  // the first row of the terminal's window
    std::vector<std::vector<std::string>> rows;
};

// Carries out the control sequence "ESC [ params final"; returns where the
// output goes on.
size_t controlSequence(const std::string& out, size_t i, Screen& screen)
{
    size_t iEnd = i;
    while (iEnd < out.size() && (out[iEnd] < 0x40 || out[iEnd] > 0x7e))
        ++iEnd;
    // A sequence cut off by the end of the output is dropped, and the caller's loop ends.
    if (iEnd == out.size())
        return iEnd;
    const std::string sParams = out.substr(i, iEnd - i);
    const char cFinal = out[iEnd];
    if (!sParams.empty() && (sParams[0] == '?' || sParams[0] == '>'))
        return iEnd + 1;  // modes: cursor shown or hidden and the like
    std::vector<int> params;
    // The <= makes empty parameters count as 0: "" gives {0} and ";7" gives {0, 7}. arg then
    // replaces 0 by the default, so ";7" with H means row 1, column 7.
    for (size_t p = 0; p <= sParams.size();) {
        size_t q = sParams.find(';', p);
        if (q == std::string::npos)
            q = sParams.size();
        params.push_back(std::atoi(sParams.substr(p, q - p).c_str()));
        p = q + 1;
    }
    auto arg = [&](size_t k, int iDefault) {
        return k < params.size() && params[k] > 0 ? params[k] : iDefault;
    };
    switch (cFinal) {
    case 'A': screen.up(arg(0, 1)); break;
    case 'B': screen.down(arg(0, 1)); break;
    case 'C': screen.right(arg(0, 1)); break;
    case 'D': screen.left(arg(0, 1)); break;
    case 'G': screen.column(arg(0, 1)); break;
    case 'H':
    case 'f': screen.moveTo(arg(0, 1), arg(1, 1)); break;
    case 'K': screen.eraseLine(params.empty() ? 0 : params[0]); break;
    case 'J': screen.eraseDisplay(params.empty() ? 0 : params[0]); break;
    default: break;  // colours and the like
    }
    return iEnd + 1;
}

}  // namespace

std::string screenText(const std::string& output, int iColumns)
{
    Screen screen(iColumns);
    size_t i = 0;
    while (i < output.size()) {
        const unsigned char c = static_cast<unsigned char>(output[i]);
        if (c == 0x1b && i + 1 < output.size()) {
            const char cNext = output[i + 1];
            if (cNext == '[') {
                i = controlSequence(output, i + 2, screen);
            } else if (cNext == ']') {
                // A window title, up to BEL or ESC backslash.
                size_t iEnd = output.find_first_of("\x07\x1b", i + 2);
                // BEL is one byte to skip, ESC backslash two; a title without an end swallows the
                // rest.
                i = iEnd == std::string::npos ? output.size()
                                              : iEnd + (output[iEnd] == '\x1b' ? 2 : 1);
            } else {
                i += 2;
            }
            continue;
        }
        if (c >= 0x20 && c != 0x7f) {
            // One character of UTF-8, by its lead byte.
            size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
            // A character cut off at the end keeps the bytes it has.
            n = std::min(n, output.size() - i);
            screen.put(output.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '\r': screen.carriageReturn(); break;
        // Moves down only; the column stays until a "\r" comes.
        case '\n': screen.down(1); break;
        case '\b': screen.left(1); break;
        case '\t': screen.tab(); break;
        default: break;  // bell and the like
        }
        ++i;
    }
    return screen.text();
}
