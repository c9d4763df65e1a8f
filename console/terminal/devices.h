// The two devices that start_console chooses between.
#pragma once

#include "device.h"

#include <memory>

// Standard input as a stream of key codes; nothing is drawn.
std::unique_ptr<ConsoleDevice> make_stream_device();
// A real terminal through ncursesw, entered at its first use. The name is for error messages.
std::unique_ptr<ConsoleDevice> make_terminal_device(const char* program_name);
