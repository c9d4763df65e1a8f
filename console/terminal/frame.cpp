// The frame that both full-screen devices draw and wait through.
#include "frame.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The window's size is looked at this often while keys are awaited: not every terminal reports a
// change of it.
constexpr int POLL_MS = 100;
// A terminal that has gone away fails at once, again and again: after this many failures in a row
// no key will come.
constexpr int MOST_FAILURES = 50;

}

bool FullScreenDevice::start()
{
    if (!enter())
        return false;
    bells_sounded = latest.bells;
    drawn_valid = false;
    notice_shown = false;
    cursor_state = -1;
    failures = 0;
    return true;
}

void FullScreenDevice::draw()
{
    const WindowSize size = window_size();
    if (!size.holds_screen()) {
        if (!notice_shown) {
            draw_notice(small_window_notice(size.columns, size.rows), cursor_state != 0);
            cursor_state = 0;
            notice_shown = true;
            drawn_valid = false;
        }
        return;
    }
    if (notice_shown) {
        clear_window();
        notice_shown = false;
        drawn_valid = false;
    }
    const int wanted_cursor = latest.cursor_shown ? 1 : 0;
    draw_changes({ latest, drawn_valid ? &drawn : nullptr, wanted_cursor != cursor_state,
        latest.bells != bells_sounded });
    drawn = latest;
    drawn_valid = true;
    cursor_state = wanted_cursor;
    bells_sounded = latest.bells;
}

void FullScreenDevice::redraw()
{
    clear_window();
    drawn_valid = false;
    notice_shown = false;
    draw();
}

void FullScreenDevice::show(const Screen& screen)
{
    latest = screen;
    if (entered() || start())
        draw();
}

KeyRead FullScreenDevice::read_keys(
    int timeout_ms, std::deque<int>& keys, const volatile std::sig_atomic_t& pending_signal)
{
    if (!entered() && !start())
        return KeyRead::ended;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (pending_signal != 0)
            return KeyRead::interrupted;
        if (!prepare_wait())
            return KeyRead::ended;
        int wait = rest_of_key_ms();
        if (wait < 0) {
            wait = POLL_MS;
            if (timeout_ms >= 0) {
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                          .count();
                if (left <= 0)
                    return KeyRead::timed_out;
                wait = static_cast<int>(std::min<long long>(left, POLL_MS));
            }
        }
        std::deque<int> taken;
        switch (read_input(wait, taken, pending_signal)) {
        case InputRead::ended:
            return KeyRead::ended;
        case InputRead::interrupted:
            return KeyRead::interrupted;
        case InputRead::failed:
            if (++failures > MOST_FAILURES)
                return KeyRead::ended;
            break;
        case InputRead::read:
            failures = 0;
            break;
        }
        // Keys typed at the notice of a small window are dropped: nobody can see what they do.
        if (!taken.empty() && !notice_shown) {
            keys.insert(keys.end(), taken.begin(), taken.end());
            return KeyRead::keys;
        }
    }
}
