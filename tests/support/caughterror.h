#ifndef TALLYVOLT_TEST_CAUGHTERROR_H
#define TALLYVOLT_TEST_CAUGHTERROR_H

#include <string>

#include "apperror.h"

// What the AppCodeError that a call raised carried: iCode 0 (the table's
// "no error") and no text where it raised none.
struct CaughtCode {
    int iCode = 0;
    std::string sText;
};

template <typename Call>
CaughtCode catchCode(Call&& call)
{
    try {
        call();
    } catch (const AppCodeError& error) {
        return {error.code(), error.text()};
    }
    return {};
}

// The text of the Error (AppTextError, AppCodeError) that a call raised;
// empty where it raised none.
template <typename Error, typename Call>
std::string errorText(Call&& call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.text();
    }
    return "";
}

#endif
