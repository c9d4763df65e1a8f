// The file layer on Windows: what only Windows has when the programs open, read and replace the
// game's files there (attributes, files that other programs hold, devices), and its own names. What
// holds on every system is in tests/console/files_test.cpp.
#include <windows.h>

#include "dos_files.h"
#include "file_checks.h"
#include "files.h"
#include "run_program.h"
#include "windows_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A path that cannot be read gives a value with all bits set, in which a test of one bit passes.
// The caller below therefore reads the file before it looks at its attributes.
DWORD attributes_of(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

}

TEST(FileReplacement, KeepsAHiddenFileHiddenAndMarksItForBackup)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);
    // This call sets the whole attribute set, not one bit more, so the archive mark that a new
    // file carries is cleared here. When it is found again at the end, the replacement has put it
    // there.
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(replace_with(path, "new"), ReplaceResult::done);
    EXPECT_EQ(read_file(path), "new");
    EXPECT_NE(attributes_of(path) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_NE(attributes_of(path) & FILE_ATTRIBUTE_ARCHIVE, 0u);
}

// `begin` alone must create the temporary file and keep it open; nothing is written or committed
// here.
TEST(FileReplacement, HoldsItsTemporaryFileSoThatNoOtherProgramWritesIt)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);
    FileReplacement under_way;
    ASSERT_EQ(under_way.begin(path.string()), ReplaceResult::done);
    // The second open shares reading, writing and deleting, so its own sharing mode cannot be what
    // makes it fail. OPEN_EXISTING keeps the check from making the file itself.
    const HANDLE writer = ::CreateFileW((folder / "XTRATEXT.DAT.tmp").c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    // Were the open to succeed, a handle left open would also keep the scratch folder from being
    // removed.
    if (writer != INVALID_HANDLE_VALUE)
        ::CloseHandle(writer);
}

TEST(FileReplacement, SaysThatAFileHeldByAnotherProgramIsInUse)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);

    // Another program has the file open and lets nobody remove it: the move fails.
    {
        // Sharing is for reading only, without FILE_SHARE_DELETE, so Windows refuses to rename
        // over this file or delete it while the handle is open. `begin` and `write` still succeed,
        // because the new bytes go to the temporary file; `commit` is the first step to meet the
        // hold.
        const HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(path.string()), ReplaceResult::done);
        ASSERT_TRUE(replacement.write(bytes_of("new"), 3));
        EXPECT_EQ(replacement.commit(), ReplaceResult::failed);
        // Said as such, not as a file that cannot be written.
        EXPECT_EQ(replacement.failure().fault, FileFault::in_use)
            << failure_text(replacement.failure());
        ::CloseHandle(held);
    }
    // A failed commit must leave the old contents whole and take its temporary file away. The
    // listing would show "XTRATEXT.DAT.tmp" beside the target if it stayed behind.
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "XTRATEXT.DAT" });

    // A program that shares the file with nobody keeps a load from reading it: in use as well.
    const HANDLE exclusive = ::CreateFileW(
        path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Sharing mode 0 shuts out every other open, even one for reading, where the handle above
    // still let readers in.
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    FileHandle file;
    FileFailure failure;
    EXPECT_EQ(
        open_regular_file(path.string(), FileAccess::read, file, &failure), FileOpen::refused);
    EXPECT_EQ(failure.fault, FileFault::in_use);
    ::CloseHandle(exclusive);
}

// A leftover under the temporary name may belong to someone else. `begin` fails on it instead of
// clearing the attribute, and the failure names the temporary file as the obstacle, so that the
// user is not sent to look at the target.
TEST(FileReplacement, NamesAReadOnlyTemporaryFileAndLeavesItAlone)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    const fs::path temporary = folder / "XTRATEXT.DAT.tmp";
    write_file(path, "old"s);
    write_file(temporary, "someone's"s);
    // Windows refuses to open a read-only file for writing and, by the usual call, to delete it.
    // That is what stops `begin`, and why the attribute is taken off again at the end, before the
    // scratch folder goes.
    ASSERT_TRUE(::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY));
    FileReplacement replacement;
    EXPECT_EQ(replacement.begin(path.string()), ReplaceResult::failed);
    EXPECT_EQ(replacement.failure().obstacle, temporary.string());
    EXPECT_EQ(replacement.failure().error, ERROR_FILE_READ_ONLY);
    EXPECT_EQ(read_file(temporary), "someone's");
    EXPECT_EQ(read_file(path), "old");
    ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The target's own attribute is noticed in `begin`, before any new data is written, and has a
// result of its own: `read_only`, where a read-only temporary file gives `failed`. The error code
// is the same in both.
TEST(FileReplacement, SaysThatAReadOnlyFileIsReadOnly)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "kept"s);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    FileReplacement replacement;
    EXPECT_EQ(replacement.begin(path.string()), ReplaceResult::read_only);
    EXPECT_EQ(replacement.failure().error, ERROR_FILE_READ_ONLY);
    // So that the scratch folder can be removed.
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(OpenRegularFile, RefusesDevicesAndPipesUnopened)
{
    ScratchDirectory folder;
    const wchar_t* pipe_name = L"\\\\.\\pipe\\files_windows_test";
    // The pipe has to exist, or a refusal could mean no more than a missing name. It is duplex so
    // that reading and writing are both possible on it, and neither access is refused for its
    // direction.
    const HANDLE pipe = ::CreateNamedPipeW(
        pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    struct Case {
        std::string path;
        FileFault want_fault; // none: some fault, for one reason or another
    };
    const Case cases[] = {
        // Devices, which every folder has, and a pipe: never opened as files.
        { "NUL", FileFault::not_regular },
        { (folder / "CON").string(), FileFault::not_regular },
        { "COM1", FileFault::not_regular },
        // Refused before or at the open.
        { "\\\\?\\NUL", FileFault::none },
        { "\\\\.\\pipe\\files_windows_test", FileFault::not_regular },
    };
    // Each path is tried with both kinds of access, with a new handle and a new failure each time,
    // so that a fault left by an earlier round cannot satisfy a later one.
    for (const Case& c : cases)
        for (FileAccess access : { FileAccess::read, FileAccess::read_write }) {
            FileHandle file;
            FileFailure failure;
            EXPECT_EQ(open_regular_file(c.path, access, file, &failure), FileOpen::refused)
                << c.path;
            EXPECT_FALSE(file) << c.path;
            if (c.want_fault == FileFault::none)
                EXPECT_NE(failure.fault, FileFault::none) << c.path;
            else
                EXPECT_EQ(failure.fault, c.want_fault) << c.path;
        }
    ::CloseHandle(pipe);
}

// One handle serves both names and must still be empty after each. The second spelling goes round
// the usual parsing of names, so a check for the bare word alone would miss it.
TEST(CreateNewFile, MakesNoDevice)
{
    FileHandle made;
    for (const char* device : { "NUL", "\\\\?\\NUL" }) {
        EXPECT_EQ(create_new_file(device, made), FileOpen::refused) << device;
        EXPECT_FALSE(made) << device;
    }
}

// No files are made here: the results follow from the text alone, and letter case and separators
// come back as they went in.
TEST(FindDos, TakesNamesAsTheyAreGiven)
{
    struct Case {
        const char* directory;
        const char* name;
        const char* want;
    };
    // A '/' is put between the two parts unless the directory is empty or already ends in a
    // separator or a colon. After "c:" it would change the meaning: "c:TEAM.DAT" lies in the
    // current folder of that drive, "c:/TEAM.DAT" in its root.
    const Case joins[] = {
        { "", "TEAM.DAT", "TEAM.DAT" },
        { "c:", "TEAM.DAT", "c:TEAM.DAT" },
        { "C:\\GAMES", "TEAM.DAT", "C:\\GAMES/TEAM.DAT" },
        { "C:\\GAMES\\", "TEAM.DAT", "C:\\GAMES\\TEAM.DAT" },
        { "games/season1", "team.dat", "games/season1/team.dat" },
        { "season1", "TEAM.DAT", "season1/TEAM.DAT" },
    };
    for (const Case& c : joins)
        EXPECT_EQ(find_dos_file(c.directory, c.name), c.want) << c.directory;
    EXPECT_EQ(
        find_dos_path("c:\\Games\\SEASON1\\gamefile.dat"), "c:\\Games\\SEASON1\\gamefile.dat");
    EXPECT_EQ(find_dos_path("D:games/Season1\\GAMEFILE.DAT"), "D:games/Season1\\GAMEFILE.DAT");
}

// `utf8_of` and `utf16_of` give no value for text that is not well formed, while `utf8_of_any`
// always has to give some bytes. On whole characters the two ways to UTF-8 agree, and `utf16_of`
// leads back to the start.
TEST(WindowsText, ConvertsWholeCharactersOnly)
{
    struct Case {
        std::wstring utf16;
        std::string utf8;
    };
    // The last case needs two UTF-16 units for one character: 0xD83D and 0xDE00 give 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes in UTF-8.
    const Case cases[] = {
        { L"Omega.txt", "Omega.txt" },
        { L"\x03A9mega.txt", "\xCE\xA9mega.txt" },
        { L"\x0414\x043E\x043C", "\xD0\x94\xD0\xBE\xD0\xBC" },
        { L"\x540D\x524D", "\xE5\x90\x8D\xE5\x89\x8D" },
        { L"\xD83D\xDE00", "\xF0\x9F\x98\x80" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_of(c.utf16), c.utf8) << c.utf8;
        EXPECT_EQ(utf8_of_any(c.utf16), c.utf8) << c.utf8;
        EXPECT_EQ(utf16_of(c.utf8), c.utf16) << c.utf8;
    }
    // Half a character, which a Windows name may hold: no UTF-8 at all, so it names no file.
    EXPECT_EQ(utf8_of(L"a\xD800"), std::nullopt);
    // The literal is in two pieces because 'b' is a hexadecimal digit and would otherwise be read
    // as part of the escape before it. The expected bytes below are split for the same reason.
    const std::string lone = utf8_of_any(L"a\xD800"
                                         L"b\xDC00");
    // Each half is written as if it were a character of its own, in three bytes: 0xD800 becomes ED
    // A0 80. Strict UTF-8 forbids these bytes, so the way back is refused.
    EXPECT_EQ(lone, "a\xED\xA0\x80"s + "b\xED\xB0\x80");
    EXPECT_EQ(utf16_of(lone), std::nullopt);
    // Never a best fit or a stand-in: an overlong '/', a byte that begins nothing, a zero.
    for (const std::string& bytes : { "\xC0\xAF"s, "O\xA9"s, "a\0b"s })
        EXPECT_EQ(utf16_of(bytes), std::nullopt);
}

// Both modes matter: "rb" must not reach a device, and "wb" must not create or empty anything on
// the way to its refusal. "nul.txt" is there because Windows may take it for the device in spite
// of its extension.
TEST(OpenNamedStream, OpensNoDeviceOrFolder)
{
    ScratchDirectory folder;
    fs::create_directory(folder / "folder");
    const HANDLE pipe = ::CreateNamedPipeW(L"\\\\.\\pipe\\open_named_stream_test",
        PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // Listed after the subfolder is made and compared at the end, so that a file left by one of
    // the "wb" attempts would show.
    const std::vector<std::string> before = names_in(folder.path());
    for (const std::string& refused :
        { (folder / "folder").string(), "NUL"s, "nul.txt"s, (folder / "CON").string(), "COM1"s,
            "\\\\?\\NUL"s, "\\\\.\\pipe\\open_named_stream_test"s })
        for (const char* mode : { "rb", "wb" }) {
            StreamHandle none;
            EXPECT_EQ(open_named_stream(refused, mode, none), FileOpen::refused)
                << refused << " " << mode;
            EXPECT_FALSE(none);
        }
    ::CloseHandle(pipe);
    EXPECT_EQ(names_in(folder.path()), before);
}
