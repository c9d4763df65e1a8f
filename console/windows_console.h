// What the Windows console device and the Windows platform layer share: the console's control
// events reach the device's wait for keys through these. For those two files only.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// An auto-reset event, set whenever a control event has set the pending signal or the closing
// flag, so that a wait for keys that includes it returns. Made by install_stop_handlers; nullptr
// before.
HANDLE console_wake_event();

// Ctrl-C or Ctrl+Break read as a key (the device reads those keys itself): the pending signal
// becomes SIGINT, as when the console sends them as control events.
void note_console_interrupt();
