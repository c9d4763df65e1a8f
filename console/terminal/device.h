// The world that the console meets: a terminal, standard input and output in stream mode, or a
// test's own device. The console core owns the screen model and the typed-ahead keys; a device only
// shows a screen and supplies key codes.
#pragma once

#include "screen.h"

#include <csignal>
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
    // extended key as 0 and its scan code. A signal that asks the program to end sets
    // pending_signal (from a signal handler) and makes the wait return interrupted.
    virtual KeyRead read_keys(
        int timeout_ms, std::deque<int>& keys, const volatile std::sig_atomic_t& pending_signal)
        = 0;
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
