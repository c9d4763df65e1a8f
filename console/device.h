// The world that the console meets: a terminal, standard input and output in stream mode, or a
// test's own device. The console core owns the screen model and the typed-ahead keys; a device only
// shows a screen and supplies key codes.
#pragma once

#include "screen.h"

#include <deque>
#include <memory>
#include <string>

enum class KeyRead {
    keys, // at least one key code was appended
    timed_out,
    ended, // no key will ever come
    interrupted, // a signal asks the program to end
};

class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;
    // Makes the screen visible; called before every wait for keys.
    virtual void show(const Screen& screen) = 0;
    // Waits up to timeout_ms (negative: without limit) for keys and appends their codes, an
    // extended key as 0 and its scan code.
    virtual KeyRead read_keys(int timeout_ms, std::deque<int>& keys) = 0;
    // Gives the terminal back; safe to call twice.
    virtual void leave() = 0;
};

// Stream mode over the bytes given instead of standard input, for in-process harnesses.
std::unique_ptr<ConsoleDevice> make_text_stream_device(std::string bytes);

// Puts the console on a device of the caller's (tests), with a fresh screen and no waiting keys.
// The device must outlive its use; nullptr goes back to the device start_console chose.
void use_console_device(ConsoleDevice* device);
// The screen model as it stands.
const Screen& console_screen();
// The signal that asks the program to end, or 0.
int pending_console_signal();

// In-process harnesses (fuzzing a whole program) end a run without ending the process: when a
// handler is set, end_program gives the terminal back, keeps the last screen unprinted and calls
// it with the exit status. The handler must not return (it throws to the harness).
using ProgramEndHandler = void (*)(int exit_status);
void set_program_end_handler(ProgramEndHandler handler);
