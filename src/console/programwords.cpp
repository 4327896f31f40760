/*
 * Keeps the words of the command line with an argv-like pointer array over them, and warns of
 * replaced characters.
 */
#include "commandline.h"

#include <iostream>

ProgramWords::ProgramWords(int argc, char* argv[])
{
    // In the body: iReplaced is set up after texts.
    texts = systemWords(argc, argv, iReplaced);
    // The pointers lead into the strings themselves, so texts must not change after this loop.
    for (std::string& sText : texts)
        pointers.push_back(&sText[0]);
    pointers.push_back(nullptr);
}

void warnOfReplacedCharacters(const ProgramWords& words)
{
    const int n = words.replaced();
    if (n == 0)
        return;
    std::cerr << "Warnung: " << n << " Zeichen der Befehlszeile "
              << (n == 1 ? "fehlt" : "fehlen") << " in Codepage 850 und "
              << (n == 1 ? "steht" : "stehen") << " als ?." << std::endl;
}
