/*
 * Splits a line in one pass with a single index: the program's name first, then word by word, each
 * run of backslashes counted before the character after it is judged.
 */
#include "widecommandline.h"

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The program's name: a path, in which a backslash is a backslash.
std::size_t programName(const std::wstring& sLine, std::wstring& sName)
{
    std::size_t i = 0;
    if (i < sLine.size() && sLine[i] == L'"') {
        for (++i; i < sLine.size() && sLine[i] != L'"'; ++i)
            sName += sLine[i];
        if (i < sLine.size())
            ++i;
    } else {
        for (; i < sLine.size() && !isBlank(sLine[i]); ++i)
            sName += sLine[i];
    }
    return i;
}

}  // namespace

std::vector<std::wstring> splitCommandLine(const std::wstring& sLine)
{
    // The first word exists from the start, so an empty line gives one empty name.
    std::vector<std::wstring> words(1);
    std::size_t i = programName(sLine, words[0]);
    for (;;) {
        while (i < sLine.size() && isBlank(sLine[i]))
            ++i;
        if (i >= sLine.size())
            return words;
        std::wstring sWord;
        bool bQuoted = false;
        while (i < sLine.size() && (bQuoted || !isBlank(sLine[i]))) {
            std::size_t nBackslashes = 0;
            while (i < sLine.size() && sLine[i] == L'\\') {
                ++nBackslashes;
                ++i;
            }
            if (i >= sLine.size() || sLine[i] != L'"') {
                sWord.append(nBackslashes, L'\\');
                // After backslashes the next character waits for another pass, where a blank
                // outside quotes can still end the word.
                if (i < sLine.size() && nBackslashes == 0)
                    sWord += sLine[i++];
                continue;
            }
            // Three backslashes and a quote give 3 / 2 = 1 backslash, and the odd one left makes
            // the quote literal.
            sWord.append(nBackslashes / 2, L'\\');
            if (nBackslashes % 2 == 1) {
                sWord += L'"';
            } else if (bQuoted && i + 1 < sLine.size() && sLine[i + 1] == L'"') {
                sWord += L'"';
                ++i;
            } else {
                bQuoted = !bQuoted;
            }
            ++i;
        }
        // Pushed even when empty, so a bare "" is a word of its own.
        words.push_back(sWord);
    }
}
