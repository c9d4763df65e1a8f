// What the Windows console device and the Windows platform layer share: the console's control
// events reach the device's wait for keys through these. For those two files only.
#pragma once

#include <windows.h>

// An auto-reset event, set whenever a control event has set the pending signal or the closing
// flag, so that a wait for keys that includes it returns. Made by install_stop_handlers; nullptr
// before.
HANDLE console_wake_event();

// True once the console window is being closed or the session ends (full-screen mode).
bool platform_console_closing();

// Ctrl-C or Ctrl+Break read as a key (the device reads those keys itself): the pending signal
// becomes SIGINT, as when the console sends them as control events.
void note_console_interrupt();
