// Record file access where POSIX shows what goes wrong: a full device, a file-size limit and a
// link to nothing, and the descriptor that a created file keeps open.
#include "record_file.h"

#include "console.h"
#include "record_file_fixtures.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace record_file_fixtures;

namespace {

// create_record_file of one 866-byte record, optionally under a file-size limit of 512 bytes,
// beyond which a write fails instead of ending the process; for death tests, which keep the limit
// in a process of their own. Writes the first rows and the bells to standard error, then what the
// console keeps for it, and exits with 1 when the creation failed.
[[noreturn]] void create_header_record(const std::filesystem::path& name, bool below_one_record)
{
    if (below_one_record) {
        // The hard limit drops together with the soft one, and a process without privileges can't
        // raise it again, so this must run in a process that ends afterwards.
        const rlimit limit { 512, 512 };
        setrlimit(RLIMIT_FSIZE, &limit);
        // The default action of SIGXFSZ ends the process by signal. Ignored, it lets the write
        // that passes 512 bytes return EFBIG, which the caller of create_record_file can then see
        // as a result.
        std::signal(SIGXFSZ, SIG_IGN);
    }
    FileHandle created;
    const RecordResult result = create_record_file(name.c_str(), 866, created);
    const Screen& screen = console_screen();
    // EXPECT_EXIT matches its pattern against what the child wrote to standard error, so the
    // screen has to be printed there to be checked. This line goes out before end_console runs,
    // and the pattern relies on that order.
    std::fprintf(stderr, "[%s][%s] bells %u\n", screen_row_text(screen, 1).c_str(),
        screen_row_text(screen, 2).c_str(), screen.bells);
    std::exit(end_console(result == RecordResult::failed ? 1 : 0));
}

}

TEST_F(RecordFileTest, PutRecordReportsAFailedWriteAndWritesNothingElsewhere)
{
    struct Case {
        const char* what;
        const char* file_name; // "" for the scratch file
        const char* mode;
        std::int16_t record_number;
        int error;
    };
    // The rows fail at different steps. Records are numbered from 1, so record 0 of 4 bytes would
    // lie at (0 - 1) * 4 = -4 and can't be positioned. The read-only stream refuses the write.
    // /dev/full takes the 4 bytes into the stream's buffer and fails when they are flushed, so an
    // unchecked flush would pass as success.
    const Case cases[] = {
        { "record 0 lies before the start", "", "r+b", 0, EINVAL },
        { "the file is open for reading only", "", "rb", 2, EBADF },
        { "the device is full when flushed", "/dev/full", "r+b", 1, ENOSPC },
    };
    const std::vector<std::uint8_t> record = { 'W', 'X', 'Y', 'Z' };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row expects one bell and its report on row 1, so screen, bell count and keys have
        // to start over for each pass.
        use_console_device(&device);
        device.keys = "\r";
        device.taken = 0;
        if (*c.file_name == '\0') {
            open("abcdefgh", c.mode);
        } else {
            file = std::fopen(c.file_name, c.mode);
            ASSERT_NE(file, nullptr);
        }
        SystemError error = 0;
        EXPECT_EQ(
            put_record(c.record_number, file, record.data(), 4, &error), RecordResult::failed);
        EXPECT_EQ(error, c.error);
        // Closing comes before the comparison because fclose writes out whatever the stream still
        // buffers: a refused record that lingered there would show up in the file.
        std::fclose(file);
        file = nullptr;
        if (*c.file_name == '\0') {
            EXPECT_EQ(read_file(path), "abcdefgh");
        }
        EXPECT_EQ(bells(), 1u);
        EXPECT_EQ(row(1), "Error writing record # " + std::to_string(c.record_number));
        EXPECT_EQ(row(2), "Press a key.");
        // The single Enter answers the report, so the key was waited for once and not skipped.
        EXPECT_EQ(device.taken, 1u);
    }
}

TEST_F(RecordFileTest, CreateRecordFileWritesOneZeroRecordWithCountOneAndKeepsItOpen)
{
    FileHandle created;
    EXPECT_EQ(create_record_file(path.c_str(), 866, created), RecordResult::done);
    // The count is a 16-bit word with its low byte first, so the value 1 is the bytes 01 00 and
    // the other 864 bytes are zero as well.
    std::string want(866, '\0');
    want[0] = 1;
    // The file is read back while the handle is still open, so the record must already have left
    // any buffer.
    EXPECT_EQ(read_file(path), want);
    ASSERT_TRUE(created);
    std::uint8_t count = 0;
    // pread and pwrite take their own offset, so the checks don't depend on where the creation
    // left the file position. Together they show that the descriptor allows both directions.
    EXPECT_EQ(::pread(created.get(), &count, 1, 0), 1);
    EXPECT_EQ(count, 1);
    // Offset 866 is the first byte after the record, so the write makes the file 867 bytes long
    // and leaves the record as it was.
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
        const char* reason;
    };
    const auto nothing = [](const std::filesystem::path&) {};
    // The existing file has 2000 bytes, more than one record, so both truncating and overwriting
    // it would change the folder. The dangling link counts as a name in use, although opening it
    // for reading would find nothing.
    const Case cases[] = {
        { "an existing file is not emptied", path,
            [](const std::filesystem::path& name) { write_file(name, std::string(2000, 'x')); },
            false, "File exists" },
        { "a link to nothing is not followed", path,
            [](const std::filesystem::path& name) {
                std::filesystem::create_symlink("ELSEWHERE.DAT", name);
            },
            false, "File exists" },
        { "a folder that is not there", directory / "no-such-folder" / "RECORDS.DAT", nothing,
            false, "No such file or directory" },
        { "a record that cannot be written whole", path, nothing, true, "File too large" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder, and a file or link of the row before would turn the next one
        // into a "File exists" case.
        std::filesystem::remove_all(directory.path());
        std::filesystem::create_directory(directory.path());
        c.prepare(c.name);
        const std::string before = folder_contents(directory.path());
        // The limit and the ignored signal stay in the child, so later rows can still write files.
        // The empty second pair of brackets shows that a failed creation asks for no key.
        EXPECT_EXIT(create_header_record(c.name, c.below_one_record), ::testing::ExitedWithCode(1),
            "\\[Cannot create .*/RECORDS.DAT\\]\\[\\] bells 1\n"
            "teamconv: cannot create RECORDS.DAT in "
                + c.name.parent_path().string() + ": " + c.reason + "\n");
        // In the limited row 512 of the 866 bytes fit, so an equal listing means that no partial
        // file stayed behind.
        EXPECT_EQ(folder_contents(directory.path()), before);
    }
}

TEST_F(RecordFileTest, GetRecordSaysWhyARecordCouldNotBeRead)
{
    struct Case {
        const char* what;
        const char* mode;
        std::int16_t record_number;
        SystemError want;
    };
    // The file has 10 bytes. Record 3 covers bytes 8 to 11 and gets two of them, record 9 would
    // start at byte 32, and record 0 at -4. A file that is too short has a value of its own,
    // because reaching the end sets no errno, while the other two rows pass the system's error on.
    const Case cases[] = {
        { "the file ends inside it", "rb", 3, RECORD_PAST_END },
        { "it lies beyond the end", "rb", 9, RECORD_PAST_END },
        { "it lies before the start", "rb", 0, EINVAL },
        { "the stream cannot read", "ab", 1, EBADF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_console_device(&device);
        device.keys = " ";
        device.taken = 0;
        open("abcdEFGHij", c.mode);
        std::vector<std::uint8_t> buffer(4);
        SystemError error = -1;
        // The return value is the key that answered the report, and 0 stands for a record read
        // without one.
        EXPECT_NE(get_record(c.record_number, file, buffer.data(), 4, &error), 0);
        EXPECT_EQ(error, c.want);
        std::fclose(file);
        file = nullptr;
    }
}
