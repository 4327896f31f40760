#ifndef TALLYVOLT_TEST_TESTZONE_H
#define TALLYVOLT_TEST_TESTZONE_H

#include <string>

// Puts the C library's local time into Berlin's zone (CET; CEST from the
// last Sunday of March to the last Sunday of October) until restoreZone.
// How depends on the platform: the file for each lives beside this one.
// False, with the reason in sWhy, where the platform cannot do it.
bool useBerlinZone(std::string& sWhy);
// Puts the zone of before useBerlinZone back.
void restoreZone();

#endif
