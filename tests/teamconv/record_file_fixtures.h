// What the record file tests share: a keyboard of the test's own, so that the bell can be counted,
// and a record file in a scratch directory.
#pragma once

#include "console.h"
#include "device.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace record_file_fixtures {

// Hands over one key per wait, so a test can tell how many keys the code under test took.
class KeyboardDevice : public ConsoleDevice {
public:
    std::string keys;
    std::size_t taken = 0;
    // Row 1 and the cursor column at each wait for a key.
    std::vector<std::string> shown;

    void show(const Screen& screen) override
    {
        shown.push_back(screen_row_text(screen, 1) + "|" + std::to_string(screen.column));
    }
    KeyRead read_keys(int, std::deque<int>& queue, const volatile std::sig_atomic_t&) override
    {
        if (taken == keys.size()) {
            ADD_FAILURE() << "the code waited for a key more than the test gave";
            return KeyRead::ended;
        }
        queue.push_back(static_cast<unsigned char>(keys[taken++]));
        return KeyRead::keys;
    }
    void leave() override { }
};

class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override { use_console_device(&device); }
    void TearDown() override
    {
        if (file != nullptr)
            std::fclose(file);
        use_console_device(nullptr);
    }
    std::string row(int r) const { return screen_row_text(console_screen(), r); }
    unsigned bells() const { return console_screen().bells; }
    void open(std::string_view bytes, const char* mode = "r+b")
    {
        write_file(path, bytes);
        file = std::fopen(path.string().c_str(), mode);
        ASSERT_NE(file, nullptr);
    }

    KeyboardDevice device;
    ScratchDirectory directory;
    std::filesystem::path path = directory / "RECORDS.DAT";
    std::FILE* file = nullptr;
};

} // namespace record_file_fixtures
