// Record file access, the failure reports and the yes/no question, in-process on a keyboard of the
// test's own, so that the bell can be counted.
#include "prompts.h"
#include "record_file.h"

#include "console.h"
#include "record_file_fixtures.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace record_file_fixtures;

namespace {

std::string bytes_of(const std::vector<std::uint8_t>& buffer)
{
    // The iterator pair keeps zero bytes, where a conversion from a C string would stop at the
    // first.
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
    // For "yx\rn\r", y shows Yes, x blanks it, Enter finds no answer and beeps once, n shows No
    // and the second Enter accepts it: answer 0, one bell. The row with the extended key passes
    // its length, 6, because a plain literal would end at the zero byte.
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
        // A question that ended early would leave keys behind for the next prompt, so the count
        // must match the whole string.
        EXPECT_EQ(device.taken, c.keys.size());
        EXPECT_EQ(bells(), c.bells);
        EXPECT_EQ(row(1), std::string("Continue (y/n) ? ") + c.field);
        // The cursor ends at the start of the next row, where a following report or prompt goes.
        EXPECT_EQ(get_text_position().row, 2);
        EXPECT_EQ(get_text_position().column, 1);
    }
}

TEST_F(RecordFileTest, AskYesNoShowsTheAnswerInItsFieldAndBlanksItForOtherKeys)
{
    device.keys = "yx\rn\r";
    EXPECT_EQ(ask_yes_no("Go on"), 0);
    // The device notes the screen before it hands out a key, so five keys give five entries, each
    // the row's text without trailing blanks and the cursor column. "Go on (y/n) ? " takes 14
    // columns, which puts the field at 15. The third entry follows the x, the fourth the Enter
    // that was refused.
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
    // Record 2 starts at (2 - 1) * 4 = 4, after the four lower-case letters.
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
        // The fill is neither zero nor a byte of the file, so zeros found afterwards were put
        // there by get_record and aren't left over from the buffer.
        std::vector<std::uint8_t> buffer(4, 0xEE);
        // The key that answers the report is handed back, which lets a caller tell a reported
        // failure from the 0 of a good read.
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
    // An extended key arrives as two codes. If the wait took the 0 alone, the H would stay queued
    // and answer the next prompt.
    device.keys = std::string("\0H", 2);
    std::vector<std::uint8_t> buffer(4);
    get_record(1, file, buffer.data(), 4);
    EXPECT_EQ(device.taken, 2u);
}

TEST_F(RecordFileTest, PutRecordWritesAtItsOffsetAndFlushes)
{
    open("abcd");
    const std::vector<std::uint8_t> record = { 'W', 'X', 'Y', 'Z' };
    EXPECT_EQ(put_record(3, file, record.data(), 4), RecordResult::done);
    // Read back through a second stream while the first is still open: the bytes reached the file.
    EXPECT_EQ(read_file(path), std::string("abcd\0\0\0\0WXYZ", 12));
    EXPECT_EQ(bells(), 0u);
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
    // C lets a stream opened for update change between reading and writing only after a
    // positioning call or, from write to read, a flush. Rows two and three tempt an implementation
    // to skip that: after record 1 the stream already stands at byte 4, where record 2 begins. The
    // last two rows go back from the end, so a position taken from the previous step would be
    // wrong.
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
            // An empty text leaves an empty buffer, which marks the step as a read and is then
            // sized to one record.
            std::vector<std::uint8_t> buffer(step.writes.begin(), step.writes.end());
            if (buffer.empty()) {
                buffer.resize(4);
                EXPECT_EQ(get_record(step.record_number, file, buffer.data(), 4), 0);
                reads += bytes_of(buffer);
            } else {
                EXPECT_EQ(
                    put_record(step.record_number, file, buffer.data(), 4), RecordResult::done);
            }
        }
        EXPECT_EQ(reads, c.reads);
        // The stream is still open here, so the comparison also needs each put_record to have
        // flushed.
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
    // Meeting the end sets the stream's end-of-file indicator, and the stream may hold a buffer
    // from the shorter file. Neither may decide the next attempt.
    EXPECT_NE(get_record(3, file, buffer.data(), 4), 0);
    // The file grows through another stream, from 8 bytes to 12, so the open one isn't told about
    // it.
    write_file(path, "abcdEFGHijkl");
    // Just one key was supplied and the first report used it, so this read has to succeed without
    // asking.
    EXPECT_EQ(get_record(3, file, buffer.data(), 4), 0);
    EXPECT_EQ(bytes_of(buffer), "ijkl");
}

TEST_F(RecordFileTest, GetRecordCountReadsTheFirstWordWhereverTheStreamStood)
{
    struct Case {
        std::string bytes;
        std::int16_t want;
    };
    // The low byte comes first: 34 12 gives 0x1234, and the third byte is left out. FF FF gives
    // -1, so the word is signed.
    const Case cases[] = {
        { std::string("\x34\x12\x99", 3), 0x1234 },
        { std::string("\xFF\xFF", 2), -1 },
    };
    for (const Case& c : cases) {
        open(c.bytes, "rb");
        // From the end of the file a read that didn't go back to byte 0 first would get nothing.
        std::fseek(file, 0, SEEK_END);
        std::int16_t count = 0;
        EXPECT_EQ(get_record_count(file, count), 0);
        EXPECT_EQ(count, c.want);
        std::fclose(file);
        file = nullptr;
    }
    EXPECT_EQ(bells(), 0u);
}

TEST_F(RecordFileTest, ACountThatCannotBeReadWholeIsReportedAsRecord1)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* mode;
        std::int16_t want;
    };
    // The bytes that were read are kept and the missing ones count as zero: a lone 05 gives 5, not
    // a failure value. The append stream gives 0 although its file holds a whole word.
    const Case cases[] = {
        { "one byte", std::string("\x05", 1), "rb", 5 },
        { "an empty file", "", "rb", 0 },
        { "a stream that cannot read", std::string("\x34\x12", 2), "ab", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_console_device(&device);
        device.keys = "x";
        device.taken = 0;
        open(c.bytes, c.mode);
        // The start value matches no expected result, so a failure that left the count alone would
        // show.
        std::int16_t count = 99;
        EXPECT_EQ(get_record_count(file, count), 'x');
        EXPECT_EQ(count, c.want);
        EXPECT_EQ(bells(), 1u);
        // The count is the first word of record 1, so the report names that record.
        EXPECT_EQ(row(1), "Error reading record # 1");
        EXPECT_EQ(row(2), "Press a key.");
        std::fclose(file);
        file = nullptr;
    }
}
