// Stream mode: standard input is a stream of key codes, for scripts and tests.
#include "devices.h"

#include <cerrno>
#include <unistd.h>

namespace {

class StreamDevice : public ConsoleDevice {
public:
    void show(const Screen&) override { }
    KeyRead read_keys(int timeout_ms, std::deque<int>& keys) override;
    void leave() override { }

private:
    void take(unsigned char byte, std::deque<int>& keys);

    bool scan_code_due = false;
    bool after_carriage_return = false;
};

// A 0 byte is an extended key whose scan code is the next byte, taken as it stands; LF is Enter,
// and CR LF one Enter.
void StreamDevice::take(unsigned char byte, std::deque<int>& keys)
{
    const bool was_carriage_return = after_carriage_return;
    after_carriage_return = false;
    if (scan_code_due) {
        scan_code_due = false;
        keys.push_back(byte);
    } else if (byte == 0) {
        scan_code_due = true;
        keys.push_back(0);
    } else if (byte == '\n') {
        if (!was_carriage_return)
            keys.push_back(13);
    } else {
        after_carriage_return = byte == '\r';
        keys.push_back(byte);
    }
}

KeyRead StreamDevice::read_keys(int timeout_ms, std::deque<int>& keys)
{
    // Pauses return at once: a script never waits for the clock.
    if (timeout_ms >= 0)
        return KeyRead::timed_out;
    const std::size_t before = keys.size();
    while (keys.size() == before) {
        if (pending_console_signal() != 0)
            return KeyRead::interrupted;
        unsigned char bytes[4096];
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return KeyRead::ended;
        for (ssize_t i = 0; i < count; ++i)
            take(bytes[i], keys);
    }
    return KeyRead::keys;
}

}

std::unique_ptr<ConsoleDevice> make_stream_device() { return std::make_unique<StreamDevice>(); }
