#pragma once
// How long a test waits for an event (a window, a box, a process's end, an
// answer to a message) before it gives up. A wait returns as soon as its
// event is there, so only a failing test waits this long; a program's start
// under Wine took over 10 s on a loaded machine.

#include <windows.h>

constexpr DWORD kWaitLimitMs = 30000;
