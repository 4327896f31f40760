#ifndef TALLYVOLT_TEST_XMLCHECK_H
#define TALLYVOLT_TEST_XMLCHECK_H

#include <string>

// Whether text is a well-formed XML document in UTF-8: one root element,
// tags that nest and match, quoted attributes each named once, only the
// predefined and numeric references, no stray '<' or '&', no control
// characters. Not a validator; enough to know that a browser and a
// renderer will parse the file. The reason for false goes to sWhy.
bool wellFormedXml(const std::string& text, std::string& sWhy);

#endif
