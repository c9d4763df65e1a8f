#include "files.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int replace_with(const fs::path& path, std::string_view bytes)
{
    FileReplacement replacement;
    const int begun = replacement.begin(path.string());
    if (begun != REPLACE_DONE)
        return begun;
    if (!replacement.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        return REPLACE_FAILED;
    return replacement.commit();
}

}

TEST(OpenRegularFile, OpensOnlyRegularFilesAndLinksToThem)
{
    ScratchDirectory folder;
    write_file(folder / "file", "x"s);
    fs::create_symlink("file", folder / "link");
    fs::create_symlink("nothing", folder / "dangling");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        FileOpen want;
        const char* want_why; // what failure_text says of the failure
    };
    const Case cases[] = {
        { "file", FileOpen::opened, "" },
        { "link", FileOpen::opened, "" },
        { "missing", FileOpen::missing, "No such file or directory" },
        { "dangling", FileOpen::missing, "No such file or directory" },
        { "missing/file", FileOpen::missing, "No such file or directory" },
        { "file/file", FileOpen::missing, "Not a directory" },
        { "folder", FileOpen::refused, "Is a directory" },
        // An ordinary open of a FIFO without a writer waits for ever.
        { "fifo", FileOpen::refused, "not a regular file" },
    };
    for (const Case& c : cases)
        for (FileAccess access : { FileAccess::read, FileAccess::read_write }) {
            FileHandle file;
            FileFailure failure;
            EXPECT_EQ(open_regular_file((folder / c.name).string(), access, file, &failure), c.want)
                << c.name;
            EXPECT_EQ(static_cast<bool>(file), c.want == FileOpen::opened) << c.name;
            EXPECT_EQ(failure_text(failure), c.want_why) << c.name;
            StreamHandle stream;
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
    ASSERT_EQ(replace_with(folder / "link", "new"), REPLACE_DONE);
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(read_file(folder / "season" / "texts"), "new");
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string> { "link", "season" }));
    EXPECT_EQ(names_in(folder / "season"), std::vector<std::string> { "texts" });
}

TEST(FileReplacement, TakesOverALeftoverButNotAReplacementUnderWay)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    // What a killed replacement leaves: its temporary file, with nobody holding its lock.
    write_file(folder / "file.tmp", "half"s);
    {
        FileReplacement under_way;
        ASSERT_EQ(under_way.begin(path.string()), REPLACE_DONE);
        EXPECT_EQ(replace_with(path, "second"), REPLACE_BUSY);
        EXPECT_EQ(read_file(path), "old");
    }
    // Going without a commit removes the temporary file and changes nothing.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "file" });
    EXPECT_EQ(read_file(path), "old");
    ASSERT_EQ(replace_with(path, "new"), REPLACE_DONE);
    EXPECT_EQ(read_file(path), "new");
}

TEST(FileReplacement, NamesATemporaryFileThatIsNoLeftoverAndLeavesItAlone)
{
    struct Case {
        const char* kind;
        const char* want_why;
    };
    const Case cases[] = {
        { "link", "file.tmp is in the way: a symbolic link" },
        { "link to a file", "file.tmp is in the way: a symbolic link" },
        { "folder", "file.tmp is in the way: Is a directory" },
        { "fifo", "file.tmp is in the way: not a regular file" },
    };
    for (const Case& c : cases) {
        ScratchDirectory folder;
        const fs::path path = folder / "file";
        const fs::path temporary = folder / "file.tmp";
        write_file(path, "old"s);
        write_file(folder / "other", "other's"s);
        if (c.kind == "link"s)
            fs::create_symlink("nowhere", temporary);
        else if (c.kind == "link to a file"s)
            fs::create_symlink("other", temporary);
        else if (c.kind == "folder"s)
            fs::create_directory(temporary);
        else
            ASSERT_EQ(mkfifo(temporary.c_str(), 0600), 0);
        const fs::file_status before = fs::symlink_status(temporary);
        FileReplacement replacement;
        EXPECT_EQ(replacement.begin(path.string()), REPLACE_FAILED) << c.kind;
        EXPECT_EQ(replacement.failure().obstacle, temporary.string()) << c.kind;
        EXPECT_EQ(failure_text(replacement.failure()),
            temporary.parent_path().string() + "/" + c.want_why)
            << c.kind;
        EXPECT_EQ(fs::symlink_status(temporary).type(), before.type()) << c.kind;
        EXPECT_EQ(read_file(folder / "other"), "other's") << c.kind;
        EXPECT_EQ(read_file(path), "old") << c.kind;
    }
}

TEST(FileReplacement, SaysWhyItFailed)
{
    ScratchDirectory folder;
    write_file(folder / "file", "old"s);
    fs::permissions(folder / "file", fs::perms::owner_read);
    fs::create_directory(folder / "folder");
    struct Case {
        const char* name;
        int want;
        const char* want_why;
    };
    const Case cases[] = {
        { "file", REPLACE_READ_ONLY, "Permission denied" },
        { "folder", REPLACE_FAILED, "Is a directory" },
        { "missing/file", REPLACE_FAILED, "No such file or directory" },
    };
    for (const Case& c : cases) {
        FileReplacement replacement;
        EXPECT_EQ(replacement.begin((folder / c.name).string()), c.want) << c.name;
        EXPECT_EQ(failure_text(replacement.failure()), c.want_why) << c.name;
        EXPECT_EQ(replacement.commit(), REPLACE_FAILED) << c.name;
        EXPECT_EQ(failure_text(replacement.failure()), c.want_why) << c.name;
    }
    // Another replacement under way.
    FileReplacement under_way;
    ASSERT_EQ(under_way.begin((folder / "new").string()), REPLACE_DONE);
    FileReplacement second;
    EXPECT_EQ(second.begin((folder / "new").string()), REPLACE_BUSY);
    EXPECT_EQ(second.failure().fault, FileFault::busy);
}

TEST(FileReplacement, KeepsTheModeAndRefusesAFileWithoutWriteBits)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_EQ(replace_with(path, "new"), REPLACE_DONE);
    EXPECT_EQ(fs::status(path).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(replace_with(path, "newer"), REPLACE_READ_ONLY);
    EXPECT_EQ(read_file(path), "new");
}

TEST(FileReplacement, KeepsTheOwnerAndGroup)
{
    const std::optional<ProgramUser> user = unprivileged_user();
    if (geteuid() != 0 || !user)
        GTEST_SKIP() << "only root can give a file to another user";
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    give_to(path, *user);
    ASSERT_EQ(replace_with(path, "new"), REPLACE_DONE);
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, user->uid);
    EXPECT_EQ(status.st_gid, user->gid);
}

TEST(FileReplacement, CommitNewNeverReplacesAFile)
{
    ScratchDirectory folder;
    write_file(folder / "taken", "mine"s);
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin((folder / "first").string()), REPLACE_DONE);
    ASSERT_TRUE(replacement.write(reinterpret_cast<const std::uint8_t*>("new"), 3));
    replacement.retarget((folder / "taken").string());
    EXPECT_EQ(replacement.commit_new(), REPLACE_EXISTS);
    EXPECT_EQ(read_file(folder / "taken"), "mine");
    replacement.retarget((folder / "free").string());
    ASSERT_EQ(replacement.commit_new(), REPLACE_DONE);
    EXPECT_EQ(read_file(folder / "free"), "new");
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string> { "free", "taken" }));
}

TEST(KeepBackup, KeepsTheFileWholeAndNeverReplacesAnOlderBackup)
{
    // A readable file is copied; a folder stands for a file that cannot be read, which is linked
    // (and a folder cannot be).
    struct Case {
        const char* name;
        const char* backup_there; // nullptr: none, "link": a link to nothing
        int want;
        const char* want_why;
    };
    const Case cases[] = {
        { "copied", nullptr, BACKUP_KEPT, "" },
        { "over an older backup", "older", BACKUP_TAKEN, "a file of that name is there already" },
        { "over a link to nothing", "link", BACKUP_TAKEN, "a file of that name is there already" },
        { "of a folder", nullptr, BACKUP_FAILED, "Operation not permitted" },
        { "into a missing folder", nullptr, BACKUP_FAILED, "No such file or directory" },
    };
    for (const Case& c : cases) {
        ScratchDirectory folder;
        fs::path file = folder / "file";
        fs::path backup = folder / "file.bak";
        if (c.name == "of a folder"s)
            fs::create_directory(file = folder / "folder");
        else
            write_file(file, "damaged\x01"s);
        if (c.name == "into a missing folder"s)
            backup = folder / "missing" / "file.bak";
        if (c.backup_there != nullptr && c.backup_there == "link"s)
            fs::create_symlink("nowhere", backup);
        else if (c.backup_there != nullptr)
            write_file(backup, std::string(c.backup_there));
        const std::string before = folder_contents(folder.path());
        FileFailure failure;
        EXPECT_EQ(keep_backup(file.string(), backup.string(), &failure), c.want) << c.name;
        EXPECT_EQ(failure_text(failure), c.want_why) << c.name;
        if (c.want == BACKUP_KEPT) {
            EXPECT_EQ(read_file(backup), "damaged\x01"s);
            EXPECT_EQ(read_file(file), "damaged\x01"s);
            EXPECT_EQ(names_in(folder.path()), (std::vector<std::string> { "file", "file.bak" }));
        } else {
            EXPECT_EQ(folder_contents(folder.path()), before) << c.name;
        }
    }
}

TEST(FileIdentity, NoticesAFileReplacedRewrittenCreatedOrRemoved)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    const FileIdentity absent = identify_file(path.string());
    write_file(path, "one"s);
    const FileIdentity first = identify_file(path.string());
    EXPECT_FALSE(same_identity(absent, first));
    EXPECT_TRUE(same_identity(first, identify_file(path.string())));
    write_file(path, "longer"s);
    EXPECT_FALSE(same_identity(first, identify_file(path.string())));
    const FileIdentity rewritten = identify_file(path.string());
    ASSERT_EQ(replace_with(path, "longer"), REPLACE_DONE);
    EXPECT_FALSE(same_identity(rewritten, identify_file(path.string())));
    fs::remove(path);
    EXPECT_TRUE(same_identity(absent, identify_file(path.string())));
}

namespace {

// Bytes 0, 1, 2, ... of `size` bytes, as a file's.
std::string counting_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

// Copies `size` bytes from byte `at` of the window; "" when the copy failed.
std::string copied(const FileWindow& window, std::size_t at, std::size_t size)
{
    std::string bytes(size, '\0');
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
    const WindowFaultGuard guard;
    FileWindow window;
    // A window mapped anew, two in the same addresses, and one larger than any before.
    for (const std::uint64_t offset : { 4096, 7, 30'001, 0 }) {
        const std::size_t size = offset == 0 ? bytes.size() : 20'000 - offset % 4096;
        ASSERT_TRUE(map_window(window, file.get(), offset, size)) << offset;
        EXPECT_EQ(window.size, size);
        EXPECT_EQ(copied(window, 0, size), bytes.substr(offset, size)) << offset;
    }
}

TEST(FileWindow, ACopyFromPagesThatTheFileLostFailsInsteadOfEndingTheProgram)
{
    ScratchDirectory folder;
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
        ASSERT_TRUE(map_window(window, file.get(), 10, bytes.size() - 10));
        expect_window_use(window);
        ASSERT_EQ(::truncate((folder / "file").c_str(), 4096), 0);
        EXPECT_EQ(copied(window, 0, 100), bytes.substr(10, 100));
        // The copy reaches past the file's end, and so does the next one, in the same thread.
        EXPECT_EQ(copied(window, 4000, 200), "");
        EXPECT_EQ(copied(window, 3 * 4096, 1), "");
        EXPECT_EQ(copied(window, 50, 10), bytes.substr(60, 10));
    }
    struct sigaction after { };
    ::sigaction(SIGBUS, nullptr, &after);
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
    ASSERT_EQ(replace_with(folder / "file", "other"), REPLACE_DONE);
    FileHandle again;
    ASSERT_EQ(reopen_to_read(file.get(), again), Reopen::opened);
    ASSERT_NE(again.get(), file.get());
    std::uint8_t bytes[5] = {};
    ASSERT_EQ(read_at(again.get(), bytes, sizeof bytes, 0), 5);
    EXPECT_EQ(std::string(bytes, bytes + 5), "first");
    // Not open for writing, whatever the first descriptor was.
    EXPECT_EQ(::write(again.get(), "x", 1), -1);
}
