// The extra text store where POSIX decides what happens: modes, a file-size limit, a folder that
// may not be written and a FIFO under the file's name.
#include "extra_text_store.h"
#include "extra_text_store_fixtures.h"
#include "file_size_limit.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;
namespace fs = std::filesystem;
using namespace extra_text_store_fixtures;

TEST(ExtraTextStoreSave, KeepsThePermissionsOfTheFileItReplaces)
{
    StoreFixture fixture;
    write_file(fixture.path, "\0\0"s);
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement left with its default mode would be noticed.
    fs::permissions(
        fixture.path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(fixture.store.load(), LoadResult::done);
    fixture.store.put_text(0, "a");
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(fs::status(fixture.path).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ExtraTextStoreSave, AFailedWriteLeavesTheOldFileByteForByte)
{
    StoreFixture fixture;
    const std::string old_file = "\x56\0\4\0old\0\0\0"s;
    write_file(fixture.path, old_file);
    ASSERT_EQ(fixture.store.load(), LoadResult::done);
    fixture.store.put_text(0, std::string(4000, 'n'));
    // A file size limit makes the write of the new file fail part way.
    const SaveResult result = [&] {
        // The limit is a local of the lambda, so it is gone before the files are checked. The 4000
        // bytes of text are sure to cross it.
        const FileSizeLimit limit(1000);
        EXPECT_TRUE(limit.set());
        return fixture.store.save();
    }();
    EXPECT_EQ(result, SaveResult::failed);
    EXPECT_EQ(read_file(fixture.path), old_file);
    // The unfinished new file has to be gone as well.
    EXPECT_EQ(directory_names(fixture.directory), std::vector<std::string> { "XTRATEXT.DAT" });
}

TEST(ExtraTextStoreSave, FailsInAFolderThatCannotBeWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    StoreFixture fixture;
    write_file(fixture.path, "\0\0"s);
    ASSERT_EQ(fixture.store.load(), LoadResult::done);
    // Without the write bit no file can be created or renamed in the folder, although the old one
    // can still be read.
    fs::permissions(fixture.directory.path(), fs::perms::owner_read | fs::perms::owner_exec);
    fixture.store.put_text(0, "a");
    // Expected rather than asserted: an early return would leave the folder read-only, and its
    // files could not be deleted.
    EXPECT_EQ(fixture.store.save(), SaveResult::failed);
    fs::permissions(fixture.directory.path(), fs::perms::owner_all);
    EXPECT_EQ(read_file(fixture.path), "\0\0"s);
    EXPECT_EQ(directory_names(fixture.directory), std::vector<std::string> { "XTRATEXT.DAT" });
}

TEST(ExtraTextStoreLoad, AFileThatCannotBeReadIsNeverReplaced)
{
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a load that
    // opened it like a plain file would hang the test.
    for (const char* kind : { "folder", "fifo" }) {
        StoreFixture fixture;
        if (kind == std::string("folder"))
            fs::create_directory(fixture.path);
        else
            ASSERT_EQ(mkfifo(fixture.path.c_str(), 0600), 0);
        EXPECT_EQ(fixture.store.load(), LoadResult::unreadable) << kind;
        EXPECT_TRUE(fixture.store.unreadable()) << kind;
        fixture.store.put_text(0, "a");
        // The failed load is the reason for the refusal: a save now would put this store's texts
        // in place of contents it has not seen.
        EXPECT_EQ(fixture.store.save(), SaveResult::refused) << kind;
        EXPECT_EQ(directory_names(fixture.directory), std::vector<std::string> { "XTRATEXT.DAT" })
            << kind;
    }
}
