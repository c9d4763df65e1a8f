// Stream mode: standard input is a stream of key codes, for scripts and tests.
#include "devices.h"
#include "platform.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

class StreamDevice : public ConsoleDevice {
public:
    void show(const Screen&) override { }
    KeyRead read_keys(int timeout_ms, std::deque<int>& keys,
        const volatile std::sig_atomic_t& pending_signal) override;
    void leave() override { }

protected:
    // Reads more bytes of the stream; 0 at its end, or when a signal came.
    virtual std::size_t read_more(
        unsigned char* bytes, std::size_t size, const volatile std::sig_atomic_t& pending_signal);

private:
    void take(unsigned char byte, std::deque<int>& keys);

    bool scan_code_due = false;
    bool after_carriage_return = false;
};

class TextStreamDevice : public StreamDevice {
public:
    explicit TextStreamDevice(std::string text)
        : bytes(std::move(text))
    {
    }

protected:
    std::size_t read_more(
        unsigned char* out, std::size_t size, const volatile std::sig_atomic_t&) override
    {
        const std::size_t count = std::min(size, bytes.size() - taken);
        std::memcpy(out, bytes.data() + taken, count);
        taken += count;
        return count;
    }

private:
    std::string bytes;
    std::size_t taken = 0;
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

std::size_t StreamDevice::read_more(
    unsigned char* bytes, std::size_t size, const volatile std::sig_atomic_t& pending_signal)
{
    for (;;) {
        std::size_t count = 0;
        switch (read_standard_input(bytes, size, count)) {
        case StandardInput::bytes:
            return count;
        case StandardInput::interrupted:
            if (pending_signal == 0)
                continue; // a signal that asks for no end
            return 0;
        case StandardInput::ended:
        case StandardInput::failed:
            return 0;
        }
    }
}

KeyRead StreamDevice::read_keys(
    int timeout_ms, std::deque<int>& keys, const volatile std::sig_atomic_t& pending_signal)
{
    // Pauses return at once: a script never waits for the clock.
    if (timeout_ms >= 0)
        return KeyRead::timed_out;
    const std::size_t before = keys.size();
    while (keys.size() == before) {
        // A signal that came while the program was busy ends it now, not after the next key.
        if (pending_signal != 0)
            return KeyRead::interrupted;
        unsigned char bytes[4096];
        const std::size_t count = read_more(bytes, sizeof bytes, pending_signal);
        if (pending_signal != 0)
            return KeyRead::interrupted;
        if (count == 0)
            return KeyRead::ended;
        for (std::size_t i = 0; i < count; ++i)
            take(bytes[i], keys);
    }
    return KeyRead::keys;
}

}

std::unique_ptr<ConsoleDevice> make_stream_device() { return std::make_unique<StreamDevice>(); }

std::unique_ptr<ConsoleDevice> make_text_stream_device(std::string bytes)
{
    return std::make_unique<TextStreamDevice>(std::move(bytes));
}
