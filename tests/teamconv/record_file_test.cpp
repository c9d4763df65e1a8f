// Record file access, the failure reports and the yes/no question, in-process on a keyboard of the
// test's own, so that the bell can be counted.
#include "prompts.h"
#include "record_file.h"

#include "console.h"
#include "device.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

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
        file = std::fopen(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
    }

    KeyboardDevice device;
    ScratchDirectory directory;
    std::filesystem::path path = directory / "RECORDS.DAT";
    std::FILE* file = nullptr;
};

// create_record_file of one 866-byte record, optionally under a file-size limit of 512 bytes,
// beyond which a write fails instead of ending the process; for death tests, which keep the limit
// in a process of their own. Writes the first rows and the bells to standard error and exits with
// 1 when the creation failed.
[[noreturn]] void create_header_record(const std::filesystem::path& name, bool below_one_record)
{
    if (below_one_record) {
        const rlimit limit { 512, 512 };
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    }
    FileHandle created;
    const int result = create_record_file(name.c_str(), 866, created);
    const Screen& screen = console_screen();
    std::fprintf(stderr, "[%s][%s] bells %u\n", screen_row_text(screen, 1).c_str(),
        screen_row_text(screen, 2).c_str(), screen.bells);
    std::exit(result == RECORD_FAILED ? 1 : 0);
}

std::string bytes_of(const std::vector<std::uint8_t>& buffer)
{
    return std::string(buffer.begin(), buffer.end());
}

}

TEST_F(RecordFileTest, AskYesNoTakesTheLastYOrNBeforeEnter)
{
    struct Case {
        std::string keys;
        int answer;
        unsigned bells;
        const char* field;
    };
    const Case cases[] = {
        { "y\r", 1, 0, "Yes" },
        { "Y\r", 1, 0, "Yes" },
        { "yn\r", 0, 0, "No" },
        { "nY\r", 1, 0, "Yes" },
        { "yx\rn\r", 0, 1, "No" },
        { "\ry\r", 1, 1, "Yes" },
        // The blanked answer stays blank: Enter beeps again until a new Y or N.
        { "yx\r\rN\r", 0, 2, "No" },
        // An extended key is two codes: Up (0, 'H') blanks the field, and Enter then beeps.
        { std::string("y\0H\ry\r", 6), 1, 1, "Yes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        use_console_device(&device);
        device.keys = c.keys;
        device.taken = 0;
        EXPECT_EQ(ask_yes_no("Continue"), c.answer);
        EXPECT_EQ(device.taken, c.keys.size());
        EXPECT_EQ(bells(), c.bells);
        EXPECT_EQ(row(1), std::string("Continue (y/n) ? ") + c.field);
        EXPECT_EQ(get_text_position().row, 2);
        EXPECT_EQ(get_text_position().column, 1);
    }
}

TEST_F(RecordFileTest, AskYesNoShowsTheAnswerInItsFieldAndBlanksItForOtherKeys)
{
    device.keys = "yx\rn\r";
    EXPECT_EQ(ask_yes_no("Go on"), 0);
    const std::vector<std::string> want = {
        "Go on (y/n) ?|15",
        "Go on (y/n) ? Yes|15",
        "Go on (y/n) ?|15",
        "Go on (y/n) ?|15",
        "Go on (y/n) ? No|15",
    };
    EXPECT_EQ(device.shown, want);
}

TEST_F(RecordFileTest, GetRecordReadsRecordNAtItsOffset)
{
    open("abcdEFGHijkl");
    std::vector<std::uint8_t> buffer(4);
    EXPECT_EQ(get_record(2, file, buffer.data(), 4), 0);
    EXPECT_EQ(bytes_of(buffer), "EFGH");
    EXPECT_EQ(bells(), 0u);
    EXPECT_EQ(row(1), "");
}

TEST_F(RecordFileTest, GetRecordReportsAShortReadAndZeroesWhatItDidNotSupply)
{
    struct Case {
        std::int16_t record_number;
        std::string want;
    };
    const Case cases[] = {
        { 3, std::string("ij\0\0", 4) }, // the file ends inside the record
        { 9, std::string(4, '\0') }, // beyond the end
        { 0, std::string(4, '\0') }, // before the start: nothing is read where the stream stood
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record_number);
        use_console_device(&device);
        device.keys = " ";
        device.taken = 0;
        open("abcdEFGHij");
        std::vector<std::uint8_t> buffer(4, 0xEE);
        EXPECT_EQ(get_record(c.record_number, file, buffer.data(), 4), ' ');
        EXPECT_EQ(bytes_of(buffer), c.want);
        EXPECT_EQ(bells(), 1u);
        EXPECT_EQ(row(1), "Error reading record # " + std::to_string(c.record_number));
        EXPECT_EQ(row(2), "Press a key.");
        EXPECT_EQ(device.taken, 1u);
        std::fclose(file);
        file = nullptr;
    }
}

TEST_F(RecordFileTest, TheKeyAfterAReportIsTakenWhole)
{
    open("ab");
    device.keys = std::string("\0H", 2);
    std::vector<std::uint8_t> buffer(4);
    get_record(1, file, buffer.data(), 4);
    EXPECT_EQ(device.taken, 2u);
}

TEST_F(RecordFileTest, PutRecordWritesAtItsOffsetAndFlushes)
{
    open("abcd");
    const std::vector<std::uint8_t> record = { 'W', 'X', 'Y', 'Z' };
    EXPECT_EQ(put_record(3, file, record.data(), 4), RECORD_DONE);
    // Read back through a second stream while the first is still open: the bytes reached the file.
    EXPECT_EQ(read_file(path), std::string("abcd\0\0\0\0WXYZ", 12));
    EXPECT_EQ(bells(), 0u);
}

TEST_F(RecordFileTest, PutRecordReportsAFailedWriteAndWritesNothingElsewhere)
{
    struct Case {
        const char* what;
        const char* file_name; // "" for the scratch file
        const char* mode;
        std::int16_t record_number;
    };
    const Case cases[] = {
        { "record 0 lies before the start", "", "r+b", 0 },
        { "the file is open for reading only", "", "rb", 2 },
        { "the device is full when flushed", "/dev/full", "r+b", 1 },
    };
    const std::vector<std::uint8_t> record = { 'W', 'X', 'Y', 'Z' };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_console_device(&device);
        device.keys = "\r";
        device.taken = 0;
        if (*c.file_name == '\0') {
            open("abcdefgh", c.mode);
        } else {
            file = std::fopen(c.file_name, c.mode);
            ASSERT_NE(file, nullptr);
        }
        EXPECT_EQ(put_record(c.record_number, file, record.data(), 4), RECORD_FAILED);
        std::fclose(file);
        file = nullptr;
        if (*c.file_name == '\0') {
            EXPECT_EQ(read_file(path), "abcdefgh");
        }
        EXPECT_EQ(bells(), 1u);
        EXPECT_EQ(row(1), "Error writing record # " + std::to_string(c.record_number));
        EXPECT_EQ(row(2), "Press a key.");
        EXPECT_EQ(device.taken, 1u);
    }
}

TEST_F(RecordFileTest, EachRecordGoesToItsPlaceWhateverTheStreamDidBefore)
{
    // A step reads its record when it writes nothing.
    struct Step {
        std::int16_t record_number;
        std::string writes;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string reads; // what the reads got, one after the other
        std::string file;
    };
    const Case cases[] = {
        { "a read after a write elsewhere", { { 2, "WXYZ" }, { 1, "" } }, "abcd", "abcdWXYZijkl" },
        { "a read where a write ended", { { 1, "WXYZ" }, { 2, "" } }, "EFGH", "WXYZEFGHijkl" },
        { "a write where a read ended", { { 1, "" }, { 2, "WXYZ" } }, "abcd", "abcdWXYZijkl" },
        { "writes in order, then one before them", { { 2, "WXYZ" }, { 3, "wxyz" }, { 1, "0123" } },
            "", "0123WXYZwxyz" },
        { "reads in order, then one before them", { { 2, "" }, { 3, "" }, { 1, "" } },
            "EFGHijklabcd", "abcdEFGHijkl" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open("abcdEFGHijkl");
        std::string reads;
        for (const Step& step : c.steps) {
            std::vector<std::uint8_t> buffer(step.writes.begin(), step.writes.end());
            if (buffer.empty()) {
                buffer.resize(4);
                EXPECT_EQ(get_record(step.record_number, file, buffer.data(), 4), 0);
                reads += bytes_of(buffer);
            } else {
                EXPECT_EQ(put_record(step.record_number, file, buffer.data(), 4), RECORD_DONE);
            }
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(read_file(path), c.file);
        std::fclose(file);
        file = nullptr;
    }
    EXPECT_EQ(bells(), 0u);
}

TEST_F(RecordFileTest, ARecordFoundMissingAtTheEndIsReadOnceTheFileHoldsIt)
{
    open("abcdEFGH");
    device.keys = " ";
    std::vector<std::uint8_t> buffer(4);
    EXPECT_NE(get_record(3, file, buffer.data(), 4), 0);
    write_file(path, "abcdEFGHijkl");
    EXPECT_EQ(get_record(3, file, buffer.data(), 4), 0);
    EXPECT_EQ(bytes_of(buffer), "ijkl");
}

TEST_F(RecordFileTest, GetRecordCountReadsTheFirstWordAndCountsMissingBytesAsZero)
{
    struct Case {
        std::string bytes;
        std::int16_t want;
    };
    const Case cases[] = {
        { std::string("\x34\x12\x99", 3), 0x1234 },
        { std::string("\xFF\xFF", 2), -1 },
        { std::string("\x05", 1), 5 },
        { "", 0 },
    };
    for (const Case& c : cases) {
        open(c.bytes, "rb");
        // Wherever the stream stood before, the count comes from byte 0.
        std::fseek(file, 0, SEEK_END);
        EXPECT_EQ(get_record_count(file), c.want);
        std::fclose(file);
        file = nullptr;
    }
    EXPECT_EQ(bells(), 0u);
}

TEST_F(RecordFileTest, CreateRecordFileWritesOneZeroRecordWithCountOneAndKeepsItOpen)
{
    FileHandle created;
    EXPECT_EQ(create_record_file(path.c_str(), 866, created), RECORD_DONE);
    std::string want(866, '\0');
    want[0] = 1;
    EXPECT_EQ(read_file(path), want);
    ASSERT_TRUE(created);
    std::uint8_t count = 0;
    EXPECT_EQ(::pread(created.get(), &count, 1, 0), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(::pwrite(created.get(), "Z", 1, 866), 1);
    EXPECT_EQ(read_file(path), want + "Z");
}

TEST_F(RecordFileTest, CreateRecordFileTakesNoNameInUseAndLeavesNoFileItCouldNotFill)
{
    struct Case {
        const char* what;
        std::filesystem::path name;
        void (*prepare)(const std::filesystem::path& name);
        bool below_one_record;
    };
    const auto nothing = [](const std::filesystem::path&) {};
    const Case cases[] = {
        { "an existing file is not emptied", path,
            [](const std::filesystem::path& name) { write_file(name, std::string(2000, 'x')); },
            false },
        { "a link to nothing is not followed", path,
            [](const std::filesystem::path& name) {
                std::filesystem::create_symlink("ELSEWHERE.DAT", name);
            },
            false },
        { "a folder that is not there", directory / "no-such-folder" / "RECORDS.DAT", nothing,
            false },
        { "a record that cannot be written whole", path, nothing, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(directory.path());
        std::filesystem::create_directory(directory.path());
        c.prepare(c.name);
        const std::string before = folder_contents(directory.path());
        EXPECT_EXIT(create_header_record(c.name, c.below_one_record), ::testing::ExitedWithCode(1),
            "\\[Cannot create .*/RECORDS.DAT\\]\\[\\] bells 1");
        EXPECT_EQ(folder_contents(directory.path()), before);
    }
}
