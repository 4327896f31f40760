#ifndef TALLYVOLT_JSONVALUE_H
#define TALLYVOLT_JSONVALUE_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One JSON value as read from a text: enough JSON for the lines of a log,
// which are small objects one to a line.
struct JsonValue {
    enum Kind { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
    bool bValue = false;
    double dValue = 0.0;
    std::string sValue;  // UTF-8, escapes resolved
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of that name of an object; null when there is none.
    const JsonValue* member(std::string_view name) const;
};

// False, and value left undefined, when text is not exactly one JSON value
// (blanks around it allowed), or nests deeper than a log's lines ever do.
bool parseJson(std::string_view text, JsonValue& value);

#endif
