#ifndef TALLYVOLT_MEMORYLINE_H
#define TALLYVOLT_MEMORYLINE_H

#include <cstddef>

// The line behind every ComPort of the capture fuzzer's build: a block of
// memory instead of a serial device (comport_memory.cpp takes the place of
// the system's port file). Each read of the port takes at most iChunk bytes
// of it, as a real line delivers what has arrived so far; once it is used
// up the line is silent.
void feedMemoryLine(const unsigned char* pBytes, std::size_t nBytes, std::size_t iChunk);
// How many bytes of the block the ports have taken so far.
std::size_t memoryLineTaken();

#endif
