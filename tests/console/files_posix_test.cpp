// The file layer on POSIX systems: symbolic links, FIFOs, modes and owners, and the system's own
// words for a failure. What holds on every system is in files_test.cpp.
#include "file_checks.h"
#include "files.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(OpenRegularFile, FollowsLinksRefusesAFifoAndSaysWhyInTheSystemsWords)
{
    ScratchDirectory folder;
    write_file(folder / "file", "x"s);
    fs::create_symlink("file", folder / "link");
    fs::create_symlink("nothing", folder / "dangling");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        FileOpen want;
        const char* want_why; // what failure_text says of the failure
    };
    // A dangling link and a path through a file both count as missing, although the system's words
    // for them differ.
    const Case cases[] = {
        { "link", FileOpen::opened, "" },
        { "missing", FileOpen::missing, "No such file or directory" },
        { "dangling", FileOpen::missing, "No such file or directory" },
        { "missing/file", FileOpen::missing, "No such file or directory" },
        { "file/file", FileOpen::missing, "Not a directory" },
        // An ordinary open of a FIFO without a writer waits for ever.
        { "fifo", FileOpen::refused, "not a regular file" },
    };
    // Both ways of opening, by handle and by stream, must give the same answer for reading and for
    // reading with writing.
    for (const Case& c : cases)
        for (FileAccess access : { FileAccess::read, FileAccess::read_write }) {
            FileHandle file;
            FileFailure failure;
            EXPECT_EQ(open_regular_file((folder / c.name).string(), access, file, &failure), c.want)
                << c.name;
            EXPECT_EQ(static_cast<bool>(file), c.want == FileOpen::opened) << c.name;
            EXPECT_EQ(failure_text(failure), c.want_why) << c.name;
            StreamHandle stream;
            // Emptied so that the text left by the first call cannot pass for the answer of the
            // second.
            failure = {};
            EXPECT_EQ(
                open_regular_stream((folder / c.name).string(), access, stream, &failure), c.want)
                << c.name;
            EXPECT_EQ(failure_text(failure), c.want_why) << c.name;
        }
}

TEST(FileReplacement, ReplacesTheTargetOfALinkAndKeepsTheLink)
{
    ScratchDirectory folder;
    fs::create_directory(folder / "season");
    write_file(folder / "season" / "texts", "old"s);
    fs::create_symlink("season/texts", folder / "link");
    // Replacing the name itself would put a plain file where the link was and leave the real file
    // old, so the link has to be followed first.
    ASSERT_EQ(replace_with(folder / "link", "new"), ReplaceResult::done);
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(read_file(folder / "season" / "texts"), "new");
    // Neither folder may hold a further name afterwards, such as a temporary file left behind.
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string> { "link", "season" }));
    EXPECT_EQ(names_in(folder / "season"), std::vector<std::string> { "texts" });
}

TEST(FileReplacement, NamesATemporaryFileThatIsNoLeftoverAndLeavesItAlone)
{
    // What stands under the temporary file's name, and the end of the message expected for it. The
    // folder's path is put in front at the comparison, since each case has a folder of its own.
    struct Case {
        const char* kind;
        const char* want_why;
    };
    const Case cases[] = {
        { "link", "file.tmp is in the way: a symbolic link" },
        { "link to a file", "file.tmp is in the way: a symbolic link" },
        { "fifo", "file.tmp is in the way: not a regular file" },
    };
    for (const Case& c : cases) {
        ScratchDirectory folder;
        const fs::path path = folder / "file";
        const fs::path temporary = folder / "file.tmp";
        write_file(path, "old"s);
        // The target of the second case's link. Writing through the link would change this file,
        // which is why its contents are checked at the end.
        write_file(folder / "other", "other's"s);
        // The s suffix makes this a comparison of strings; two plain character pointers would be
        // compared by address.
        if (c.kind == "link"s)
            fs::create_symlink("nowhere", temporary);
        else if (c.kind == "link to a file"s)
            fs::create_symlink("other", temporary);
        else
            ASSERT_EQ(mkfifo(temporary.c_str(), 0600), 0);
        // symlink_status does not follow a link, so this is the type of the entry itself, also
        // when the link leads nowhere.
        const fs::file_status before = fs::symlink_status(temporary);
        FileReplacement replacement;
        // The refusal has to come from begin, before any new contents are written, so that the old
        // file and the obstacle both stay as they are.
        EXPECT_EQ(replacement.begin(path.string()), ReplaceResult::failed) << c.kind;
        EXPECT_EQ(replacement.failure().obstacle, temporary.string()) << c.kind;
        EXPECT_EQ(failure_text(replacement.failure()),
            temporary.parent_path().string() + "/" + c.want_why)
            << c.kind;
        EXPECT_EQ(fs::symlink_status(temporary).type(), before.type()) << c.kind;
        EXPECT_EQ(read_file(folder / "other"), "other's") << c.kind;
        EXPECT_EQ(read_file(path), "old") << c.kind;
    }
}

TEST(FileReplacement, SaysWhyInTheSystemsWords)
{
    ScratchDirectory folder;
    write_file(folder / "file", "old"s);
    // Without a write bit the file counts as read-only, which is a result of its own and not a
    // general failure.
    fs::permissions(folder / "file", fs::perms::owner_read);
    struct Case {
        const char* name;
        ReplaceResult want;
        const char* want_why;
    };
    const Case cases[] = {
        { "file", ReplaceResult::read_only, "Permission denied" },
        { "missing/file", ReplaceResult::failed, "No such file or directory" },
    };
    for (const Case& c : cases) {
        FileReplacement replacement;
        EXPECT_EQ(replacement.begin((folder / c.name).string()), c.want) << c.name;
        EXPECT_EQ(failure_text(replacement.failure()), c.want_why) << c.name;
    }
}

TEST(FileReplacement, KeepsTheModeAndRefusesAFileWithoutWriteBits)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    // Mode 604 is an unusual one: a new file made under the common mask 022 would not get it by
    // chance, so the mode must have been carried over from the old file.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_EQ(replace_with(path, "new"), ReplaceResult::done);
    EXPECT_EQ(fs::status(path).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    // Taking away the write bit must stop the next replacement, even though the folder itself
    // would still allow a rename over the file.
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(replace_with(path, "newer"), ReplaceResult::read_only);
    EXPECT_EQ(read_file(path), "new");
}

TEST(FileReplacement, KeepsTheOwnerAndGroup)
{
    const std::optional<ProgramUser> user = unprivileged_user();
    // Giving a file away needs root, and without an unprivileged user there is nobody to give it
    // to.
    if (geteuid() != 0 || !user)
        GTEST_SKIP() << "only root can give a file to another user";
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    // The test runs as root, so a newly made file would belong to root. The owner and group can
    // match below only if the replacement hands them on.
    give_to(path, *user);
    ASSERT_EQ(replace_with(path, "new"), ReplaceResult::done);
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, user->uid);
    EXPECT_EQ(status.st_gid, user->gid);
}

TEST(KeepBackup, TakesALinkToNothingForAnOlderBackup)
{
    ScratchDirectory folder;
    write_file(folder / "file", "damaged\x01"s);
    // A check that follows links would find nothing under this name, yet the name is in use. The
    // backup must leave it alone and report it as taken.
    fs::create_symlink("nowhere", folder / "file.bak");
    const std::string before = folder_contents(folder.path());
    FileFailure failure;
    EXPECT_EQ(keep_backup((folder / "file").string(), (folder / "file.bak").string(), &failure),
        BackupResult::taken);
    EXPECT_EQ(failure.fault, FileFault::taken);
    // The whole folder is compared, so neither the file, the link nor a new name may have changed.
    EXPECT_EQ(folder_contents(folder.path()), before);
}

TEST(KeepBackup, SaysWhyInTheSystemsWords)
{
    ScratchDirectory folder;
    write_file(folder / "file", "damaged\x01"s);
    fs::create_directory(folder / "folder");
    FileFailure failure;
    // A folder stands for a file that cannot be read, which is linked (and a folder cannot be).
    EXPECT_EQ(keep_backup((folder / "folder").string(), (folder / "folder.bak").string(), &failure),
        BackupResult::failed);
    EXPECT_EQ(failure_text(failure), "Operation not permitted");
    // The file can be read here, but the folder for the backup does not exist, so the failure
    // comes from the backup's side.
    EXPECT_EQ(keep_backup(
                  (folder / "file").string(), (folder / "missing" / "file.bak").string(), &failure),
        BackupResult::failed);
    EXPECT_EQ(failure_text(failure), "No such file or directory");
}
namespace {

// Bytes 0, 1, 2, ... of `size` bytes, as a file's.
std::string counting_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // Byte 1 is 7, and byte 36 is 252 % 251 = 1. The pattern repeats every 251 bytes, which does
    // not divide 4096, so bytes taken from the wrong page do not match the expected ones.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

// Copies `size` bytes from byte `at` of the window; "" when the copy failed.
std::string copied(const FileWindow& window, std::size_t at, std::size_t size)
{
    std::string bytes(size, '\0');
    // The copy goes through copy_from_windows because reading window.bytes directly could end the
    // program with SIGBUS if the file has become shorter. The caller must keep `at` and `size`
    // inside the window and ask for at least one byte, or a success would look like a failure.
    const WindowCopy copy { reinterpret_cast<std::uint8_t*>(bytes.data()), window.bytes + at,
        size };
    return copy_from_windows(&copy, 1) ? bytes : "";
}

} // namespace

TEST(FileWindow, HoldsTheBytesAskedForWhereverItIsMappedAgain)
{
    ScratchDirectory folder;
    const std::string bytes = counting_bytes(3'000'000);
    write_file(folder / "file", bytes);
    FileHandle file;
    ASSERT_EQ(
        open_regular_file((folder / "file").string(), FileAccess::read, file), FileOpen::opened);
    // Declared before the window, so it is still in force when the window is destroyed.
    const WindowFaultGuard guard;
    FileWindow window;
    // A window mapped anew, two in the same addresses, and one larger than any before.
    for (const std::uint64_t offset : { 4096, 7, 30'001, 0 }) {
        // The place within the page and the size add up to 20,000 for the first three offsets: 0 +
        // 20,000, 7 + 19,993 and 1,329 + 18,671 with pages of 4096 bytes. A mapping that starts at
        // the page thus has the same length each time, while offset 0 takes the whole file.
        const std::size_t size = offset == 0 ? bytes.size() : 20'000 - offset % 4096;
        ASSERT_TRUE(map_window(window, file.get(), offset, size)) << offset;
        // The size is the one asked for, without the bytes in front that come from starting at a
        // page.
        EXPECT_EQ(window.size, size);
        EXPECT_EQ(copied(window, 0, size), bytes.substr(offset, size)) << offset;
    }
}

TEST(FileWindow, ACopyOrAMappingOfPagesThatTheFileLostFailsInsteadOfEndingTheProgram)
{
    ScratchDirectory folder;
    // Five whole pages, so that cutting the file to one page leaves four behind it that can no
    // longer be read.
    const std::string bytes = counting_bytes(5 * 4096);
    write_file(folder / "file", bytes);
    FileHandle file;
    ASSERT_EQ(
        open_regular_file((folder / "file").string(), FileAccess::read, file), FileOpen::opened);
    struct sigaction before { };
    ::sigaction(SIGBUS, nullptr, &before);
    {
        const WindowFaultGuard guard;
        FileWindow window;
        // The window starts at byte 10 of the file, so byte n of the window is byte n + 10 of the
        // file in all the checks below.
        ASSERT_TRUE(map_window(window, file.get(), 10, bytes.size() - 10));
        EXPECT_TRUE(map_window_pages(window));
        // The mapping keeps its length, but touching a page wholly past the new end raises SIGBUS.
        ASSERT_EQ(::truncate((folder / "file").c_str(), 4096), 0);
        EXPECT_FALSE(map_window_pages(window));
        // Bytes 10 to 109 of the file lie in the page that is left, so this copy still works after
        // the failed mapping.
        EXPECT_EQ(copied(window, 0, 100), bytes.substr(10, 100));
        // The copy reaches past the file's end, and so does the next one, in the same thread.
        EXPECT_EQ(copied(window, 4000, 200), "");
        EXPECT_EQ(copied(window, 3 * 4096, 1), "");
        // After two faults a good copy must work again, so a fault may not leave anything behind
        // in the thread.
        EXPECT_EQ(copied(window, 50, 10), bytes.substr(60, 10));
    }
    struct sigaction after { };
    ::sigaction(SIGBUS, nullptr, &after);
    // The guard's scope has ended, and the handling of SIGBUS must be back as it was before,
    // handler and flags alike.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    EXPECT_EQ(after.sa_flags, before.sa_flags);
}

TEST(ReopenToRead, OpensTheFileThatIsOpenEvenWhenItsNameWentToAnother)
{
    ScratchDirectory folder;
    write_file(folder / "file", "first"s);
    FileHandle file;
    ASSERT_EQ(
        open_regular_file((folder / "file").string(), FileAccess::read, file), FileOpen::opened);
    // The name now belongs to a new file, while the first one lives on only through the open
    // descriptor. Opening by name again would read "other".
    ASSERT_EQ(replace_with(folder / "file", "other"), ReplaceResult::done);
    FileHandle again;
    ASSERT_EQ(reopen_to_read(file.get(), again), Reopen::opened);
    // A descriptor of its own, so that closing one does not close the other.
    ASSERT_NE(again.get(), file.get());
    std::uint8_t bytes[5] = {};
    ASSERT_EQ(read_at(again.get(), bytes, sizeof bytes, 0), 5);
    EXPECT_EQ(std::string(bytes, bytes + 5), "first");
    // Not open for writing, whatever the first descriptor was.
    EXPECT_EQ(::write(again.get(), "x", 1), -1);
}
