#ifndef TALLYVOLT_TABSTOPS_H
#define TALLYVOLT_TABSTOPS_H

#include <cstddef>
#include <string>

// A console puts its tab stops every 8 columns. Text that is redrawn in
// place has to know how far it reaches, so its tabs become the blanks the
// console would show. Counted in bytes: one a column, as in code page 850.
constexpr std::size_t TAB_STOP = 8;

std::string expandTabs(const std::string& sText);

#endif
