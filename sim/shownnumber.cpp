/*
 * Splits the text of a display into sign, point and digits and checks it for chips that send
 * numbers. readShownNumber strips the sign, then the point, then tells an overload from digits,
 * each step relying on the one before.
 */
#include "shownnumber.h"

#include <stdexcept>

namespace {

[[noreturn]] void refuse(const std::string& what, const std::string& text)
{
    throw std::invalid_argument(what + " \"" + text + "\"");
}

}  // namespace

long ShownNumber::units() const
{
    // An overload has no digits and counts as 0; std::stol would throw on the empty text.
    return digits.empty() ? 0 : std::stol(digits);
}

ShownNumber readShownNumber(const std::string& text, int iPlaces)
{
    ShownNumber shown;
    std::string places = text;
    if (!places.empty() && places[0] == '-') {
        shown.bMinus = true;
        places.erase(0, 1);
    }
    const std::string::size_type point = places.find('.');
    if (point != std::string::npos) {
        if (places.find('.', point + 1) != std::string::npos)
            refuse("more than one decimal point in", text);
        if (point == 0 || point + 1 == places.size())
            refuse("no place on both sides of the point in", text);
        shown.bPoint = true;
        // Counted before blanks are dropped and the point erased: " 0.L " has two.
        shown.iDecimals = static_cast<int>(places.size() - point - 1);
        places.erase(point, 1);
    }
    if (places.size() > static_cast<std::string::size_type>(iPlaces))
        refuse("more than " + std::to_string(iPlaces) + " digit places in", text);

    std::string shownPlaces;
    for (char c : places) {
        if (c != ' ')
            shownPlaces += c;
    }
    if (shownPlaces == "0L" || shownPlaces == "OL") {
        shown.bOverload = true;
        return shown;
    }
    const std::string::size_type first = places.find_first_not_of(' ');
    if (first == std::string::npos)
        refuse("no digit in", text);
    // Blanks are accepted before the first digit only.
    for (std::string::size_type i = first; i < places.size(); ++i) {
        if (places[i] < '0' || places[i] > '9')
            refuse("this meter sends digits only, not", text);
    }
    // " 1.5" is " 15" here; with four places two zeros go in front, giving "0015".
    shown.digits = std::string(static_cast<std::string::size_type>(iPlaces) - places.size() + first, '0')
                   + places.substr(first);
    return shown;
}
