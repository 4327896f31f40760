#ifndef TALLYVOLT_TEST_EXITSTATUS_H
#define TALLYVOLT_TEST_EXITSTATUS_H

#include <sys/wait.h>

// Tests of a wait status; -1 stands for a program that did not end.
inline bool exitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

inline bool killedBy(int status, int sig)
{
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

#endif
