// The frame of a full-screen device: what it has drawn and is to draw, the notice of a window too
// small for the screen, the cursor's look, the bells, and the wait for keys with its deadline. A
// device supplies only its drawing and its reading; the frame decides what is drawn when.
#pragma once

#include "device.h"
#include "screen.h"

#include <csignal>
#include <deque>
#include <string>
#include <vector>

struct WindowSize {
    int columns = 0;
    int rows = 0;

    bool operator==(const WindowSize&) const = default;
    bool holds_screen() const { return columns >= SCREEN_COLUMNS && rows >= SCREEN_ROWS; }
};

// One drawing of the screen: its cells (those that differ from drawn, or all of them where drawn
// is nullptr), the cursor's look where it changes, and a bell where one is due.
struct FrameChanges {
    const Screen& screen;
    const Screen* drawn;
    bool cursor_look_changes;
    bool bell;
};

enum class InputRead {
    read, // the wait ended, with input or without; the keys it completed were appended
    failed, // the device could not be read; many failures in a row end the input
    ended, // no key will ever come
    interrupted, // a signal asks the program to end
};

class FullScreenDevice : public ConsoleDevice {
public:
    void show(const Screen& screen) final;
    KeyRead read_keys(int timeout_ms, std::deque<int>& keys,
        const volatile std::sig_atomic_t& pending_signal) final;

protected:
    // Takes the terminal over; called at the first show or read after the start or a leave. False
    // when it cannot (the terminal went away since the start): no key will come then.
    virtual bool enter() = 0;
    virtual bool entered() const = 0;
    // The size of the window that the screen is drawn in.
    virtual WindowSize window_size() const = 0;
    // Blanks the whole window.
    virtual void clear_window() = 0;
    // Shows the notice of a small window in place of the screen, with the cursor hidden.
    virtual void draw_notice(const std::vector<std::string>& lines, bool hide_cursor) = 0;
    virtual void draw_changes(const FrameChanges& changes) = 0;
    // Called before each wait for input: false when no key will come any more.
    virtual bool prepare_wait() { return true; }
    // How long the rest of a key that has begun is still awaited, also past the deadline; negative
    // when none has begun.
    virtual int rest_of_key_ms() const { return -1; }
    // Waits up to wait_ms for input and appends the keys it completes.
    virtual InputRead read_input(
        int wait_ms, std::deque<int>& taken, const volatile std::sig_atomic_t& pending_signal)
        = 0;
    // Draws the screen afresh on a blank window, as after a change of the window's size.
    void redraw();

private:
    bool start();
    void draw();

    Screen latest {};
    Screen drawn {};
    bool drawn_valid = false;
    bool notice_shown = false;
    int cursor_state = -1; // 1 shown, 0 hidden, -1 not known
    unsigned bells_sounded = 0;
    int failures = 0;
};
