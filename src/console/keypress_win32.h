#ifndef TALLYVOLT_KEYPRESS_WIN32_H
#define TALLYVOLT_KEYPRESS_WIN32_H

#include <windows.h>

// A console input event that is a key pressed down, other than one that
// only changes what other keys type (Shift, Ctrl, Alt, the locks): the
// Ctrl of a Ctrl+C must not count as a key of its own.
inline bool isKeyPress(const INPUT_RECORD& record)
{
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
        return false;
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return false;
    default:
        return true;
    }
}

#endif
