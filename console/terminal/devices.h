// The two devices that start_console chooses between.
#pragma once

#include "device.h"

#include <memory>

// Standard input as a stream of key codes; nothing is drawn.
std::unique_ptr<ConsoleDevice> make_stream_device();
// A real terminal through ncursesw (the Win32 console on Windows), entered at its first use; none,
// after a message on standard error, when the terminal cannot show a screen. The name is for the
// messages.
std::unique_ptr<ConsoleDevice> make_terminal_device(const char* program_name);
