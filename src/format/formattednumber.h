#ifndef TALLYVOLT_FORMATTEDNUMBER_H
#define TALLYVOLT_FORMATTEDNUMBER_H

#include <ostream>
#include <string>

// A number with a small format "width separator precision", each part
// optional: "8.3", ",2", "5", "." (the default).
class FormattedNumber {
public:
    FormattedNumber();
    void setDefaultFormat();
    // Reads a format from the start of pFormat and stops at the first
    // character that does not fit; getFormatLength() tells how many it took.
    bool setFormat(const char* pFormat);
    const char* getFormat() const;
    int getFormatLength() const { return iFormatLength; }
    void setNumber(double x) { number = x; }
    // At most 23 characters; a longer text is cut.
    const char* str();
    // A text the meter shows in place of a number ("oPEn"), right-aligned
    // in the format's width as a number would be, so that columns stay.
    std::string padded(const char* pText) const;
    FormattedNumber& operator()(double x)
    {
        setNumber(x);
        return *this;
    }

private:
    void setSeparator();

    double number = 0.0;
    char sFormat[12];
    char sNumber[24];
    int iFormatLength;
    int width;
    int precision;
    char separator;
};

std::ostream& operator<<(std::ostream& os, FormattedNumber& fn);

#endif
