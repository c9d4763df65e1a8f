// The file layer on Windows: what the programs rely on when they open, read and replace the game's
// files there.
#include <windows.h>

#include "dos_files.h"
#include "files.h"
#include "run_program.h"
#include "windows_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A path as the programs take it, in UTF-8.
std::string utf8_name(const fs::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(utf8_name(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

const std::uint8_t* bytes_of(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

int replace_with(const fs::path& path, const std::string& bytes, FileIdentity* written = nullptr)
{
    FileReplacement replacement;
    const int begun = replacement.begin(path.string());
    if (begun != REPLACE_DONE)
        return begun;
    if (!replacement.write(bytes_of(bytes), bytes.size()))
        return REPLACE_FAILED;
    return replacement.commit(written);
}

DWORD attributes_of(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

}

TEST(FileReplacement, ReplacesTheFileKeepsItHiddenAndLeavesNoTemporary)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Bytes that a text-mode descriptor would change: CR LF, and the DOS end of file.
    const std::string image = "new\r\n\x1a\n\0end"s;
    FileIdentity written;
    ASSERT_EQ(replace_with(path, image, &written), REPLACE_DONE);
    EXPECT_EQ(read_file(path), image);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "XTRATEXT.DAT" });
    EXPECT_NE(attributes_of(path) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_NE(attributes_of(path) & FILE_ATTRIBUTE_ARCHIVE, 0u);
    // What the editor keeps to notice another program's change: the file as it now stands.
    EXPECT_TRUE(same_identity(written, identify_file(path.string())));
}

TEST(FileReplacement, RemovesALeftoverButNotATemporaryThatIsHeld)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);
    // What a program that was killed leaves: its temporary file, which nobody holds open.
    write_file(folder / "XTRATEXT.DAT.tmp", "half"s);
    {
        FileReplacement under_way;
        ASSERT_EQ(under_way.begin(path.string()), REPLACE_DONE);
        // Held so that no other program writes into it.
        const HANDLE writer = ::CreateFileW((folder / "XTRATEXT.DAT.tmp").c_str(), GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE)
            ::CloseHandle(writer);
        EXPECT_EQ(replace_with(path, "second"), REPLACE_BUSY);
        EXPECT_EQ(read_file(path), "old");
    }
    // Going without a commit removes the temporary file and changes nothing.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "XTRATEXT.DAT" });
    EXPECT_EQ(read_file(path), "old");
    ASSERT_EQ(replace_with(path, "new"), REPLACE_DONE);
    EXPECT_EQ(read_file(path), "new");
}

TEST(FileReplacement, RefusesAReadOnlyFileAndTouchesNothing)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "kept"s);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(replace_with(path, "new"), REPLACE_READ_ONLY);
    EXPECT_EQ(read_file(path), "kept");
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "XTRATEXT.DAT" });
    // So that the scratch folder can be removed.
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileReplacement, AFailureLeavesTheOldFileWholeAndNoTemporary)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);

    // Nowhere to write the new file.
    FileReplacement nowhere;
    EXPECT_EQ(nowhere.begin((folder / "missing" / "XTRATEXT.DAT").string()), REPLACE_FAILED);
    EXPECT_FALSE(nowhere.write(bytes_of("new"s), 3));
    EXPECT_EQ(nowhere.commit(), REPLACE_FAILED);

    // Another program has the file open and lets nobody remove it: the move fails.
    {
        const HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(path.string()), REPLACE_DONE);
        ASSERT_TRUE(replacement.write(bytes_of("new"s), 3));
        EXPECT_EQ(replacement.commit(), REPLACE_FAILED);
        // Said as such, not as a file that cannot be written.
        EXPECT_EQ(replacement.failure().fault, FileFault::in_use)
            << failure_text(replacement.failure());
        ::CloseHandle(held);
    }
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "XTRATEXT.DAT" });

    // A program that shares the file with nobody keeps a load from reading it: in use as well.
    const HANDLE exclusive = ::CreateFileW(
        path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    FileHandle file;
    FileFailure failure;
    EXPECT_EQ(
        open_regular_file(path.string(), FileAccess::read, file, &failure), FileOpen::refused);
    EXPECT_EQ(failure.fault, FileFault::in_use);
    ::CloseHandle(exclusive);
}

TEST(FileReplacement, CommitNewNeverReplacesAFile)
{
    ScratchDirectory folder;
    write_file(folder / "XTRATEXT.SAV", "mine"s);
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin((folder / "XTRATEXT.SAV").string()), REPLACE_DONE);
    ASSERT_TRUE(replacement.write(bytes_of("new"s), 3));
    EXPECT_EQ(replacement.commit_new(), REPLACE_EXISTS);
    EXPECT_EQ(read_file(folder / "XTRATEXT.SAV"), "mine");
    replacement.retarget((folder / "XTRATEXT.SA1").string());
    EXPECT_EQ(replacement.target(), (folder / "XTRATEXT.SA1").string());
    ASSERT_EQ(replacement.commit_new(), REPLACE_DONE);
    EXPECT_EQ(read_file(folder / "XTRATEXT.SA1"), "new");
    EXPECT_EQ(
        names_in(folder.path()), (std::vector<std::string> { "XTRATEXT.SA1", "XTRATEXT.SAV" }));
}

TEST(KeepBackup, CopiesTheFileButNeverOverAnOlderBackup)
{
    ScratchDirectory folder;
    write_file(folder / "XTRATEXT.DAT", "damaged\x01"s);
    write_file(folder / "XTRATEXT.BAK", "older"s);
    FileFailure failure;
    EXPECT_EQ(keep_backup(
                  (folder / "XTRATEXT.DAT").string(), (folder / "XTRATEXT.BAK").string(), &failure),
        BACKUP_TAKEN);
    EXPECT_EQ(failure.fault, FileFault::taken);
    EXPECT_EQ(read_file(folder / "XTRATEXT.BAK"), "older");
    ASSERT_EQ(keep_backup((folder / "XTRATEXT.DAT").string(), (folder / "XTRATEXT.BK1").string()),
        BACKUP_KEPT);
    EXPECT_EQ(read_file(folder / "XTRATEXT.BK1"), "damaged\x01"s);
    EXPECT_EQ(read_file(folder / "XTRATEXT.DAT"), "damaged\x01"s);
}

TEST(FileReplacement, NamesAReadOnlyTemporaryFileAndLeavesItAlone)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    const fs::path temporary = folder / "XTRATEXT.DAT.tmp";
    write_file(path, "old"s);
    write_file(temporary, "someone's"s);
    ASSERT_TRUE(::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY));
    FileReplacement replacement;
    EXPECT_EQ(replacement.begin(path.string()), REPLACE_FAILED);
    EXPECT_EQ(replacement.failure().obstacle, temporary.string());
    EXPECT_EQ(replacement.failure().error, ERROR_FILE_READ_ONLY);
    EXPECT_EQ(read_file(temporary), "someone's");
    EXPECT_EQ(read_file(path), "old");
    ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileIdentity, NoticesAFileChangedReplacedCreatedOrRemoved)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    const FileIdentity absent = identify_file(path.string());
    EXPECT_FALSE(absent.present);
    write_file(path, "one"s);
    const FileIdentity first = identify_file(path.string());
    EXPECT_FALSE(same_identity(absent, first));
    EXPECT_TRUE(same_identity(first, identify_file(path.string())));
    EXPECT_EQ(first.size, 3);

    write_file(path, "longer"s);
    const FileIdentity longer = identify_file(path.string());
    EXPECT_FALSE(same_identity(first, longer));
    // The same size, written at another time.
    write_file(path, "LONGER"s);
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
    const FileIdentity rewritten = identify_file(path.string());
    EXPECT_FALSE(same_identity(longer, rewritten));
    EXPECT_EQ(rewritten.inode, longer.inode);

    // Another file of the same bytes under the name.
    ASSERT_EQ(replace_with(path, "LONGER"), REPLACE_DONE);
    EXPECT_FALSE(same_identity(rewritten, identify_file(path.string())));

    FileHandle file;
    ASSERT_EQ(open_regular_file(path.string(), FileAccess::read, file), FileOpen::opened);
    EXPECT_TRUE(same_identity(identify_open_file(file.get()), identify_file(path.string())));
    EXPECT_TRUE(same_file(path.string(), (folder.path() / "." / "XTRATEXT.DAT").string()));
    file.close();

    fs::remove(path);
    EXPECT_TRUE(same_identity(absent, identify_file(path.string())));
}

TEST(OpenRegularFile, OpensOnlyFilesOnADiskInBinary)
{
    ScratchDirectory folder;
    const std::string bytes = "a\r\nb\x1a"s + "c"s;
    write_file(folder / "file", bytes);
    fs::create_directory(folder / "folder");
    const wchar_t* pipe_name = L"\\\\.\\pipe\\files_windows_test";
    const HANDLE pipe = ::CreateNamedPipeW(
        pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    struct Case {
        std::string path;
        FileOpen want;
        FileFault want_fault;
    };
    const Case cases[] = {
        { (folder / "file").string(), FileOpen::opened, FileFault::none },
        { (folder / "missing").string(), FileOpen::missing, FileFault::system },
        { (folder / "missing" / "file").string(), FileOpen::missing, FileFault::system },
        { (folder / "folder").string(), FileOpen::refused, FileFault::system },
        // Devices, which every folder has, and a pipe: never opened as files.
        { "NUL", FileOpen::refused, FileFault::not_regular },
        { (folder / "CON").string(), FileOpen::refused, FileFault::not_regular },
        { "COM1", FileOpen::refused, FileFault::not_regular },
        // Refused before or at the open, for one reason or another.
        { "\\\\?\\NUL", FileOpen::refused, FileFault::none },
        { "\\\\.\\pipe\\files_windows_test", FileOpen::refused, FileFault::not_regular },
    };
    for (const Case& c : cases)
        for (FileAccess access : { FileAccess::read, FileAccess::read_write }) {
            FileHandle file;
            FileFailure failure;
            EXPECT_EQ(open_regular_file(c.path, access, file, &failure), c.want) << c.path;
            EXPECT_EQ(static_cast<bool>(file), c.want == FileOpen::opened) << c.path;
            if (c.want != FileOpen::opened && c.want_fault == FileFault::none)
                EXPECT_NE(failure.fault, FileFault::none) << c.path;
            else
                EXPECT_EQ(failure.fault, c.want_fault) << c.path;
        }
    FileFailure folder_failure;
    FileHandle none;
    open_regular_file((folder / "folder").string(), FileAccess::read, none, &folder_failure);
    EXPECT_EQ(failure_text(folder_failure), "Is a directory");
    ::CloseHandle(pipe);

    StreamHandle stream;
    ASSERT_EQ(open_regular_stream((folder / "file").string(), FileAccess::read, stream),
        FileOpen::opened);
    std::string got(bytes.size() + 1, '\0');
    got.resize(std::fread(got.data(), 1, got.size(), stream.get()));
    EXPECT_EQ(got, bytes);
    EXPECT_GE(stream_descriptor(stream.get()), 0);
    EXPECT_TRUE(stream_switches_direction(stream.get(), false));
}

TEST(CreateNewFile, MakesOnlyANewFileAndRemovesOnlyItsOwn)
{
    ScratchDirectory folder;
    const fs::path path = folder / "TEAMV3.DAT";
    write_file(folder / "TEAM.DAT", "teams"s);
    FileHandle taken;
    EXPECT_EQ(create_new_file((folder / "TEAM.DAT").string(), taken), FileOpen::refused);
    EXPECT_FALSE(taken);
    for (const char* device : { "NUL", "\\\\?\\NUL" })
        EXPECT_EQ(create_new_file(device, taken), FileOpen::refused) << device;

    FileHandle made;
    ASSERT_EQ(create_new_file(path.string(), made), FileOpen::opened);
    EXPECT_TRUE(path_exists(path.string()));
    ASSERT_TRUE(write_all(made.get(), bytes_of("\r\n"s), 2));
    EXPECT_EQ(file_size(made.get()), 2);
    // Another file of another name is not the one made.
    remove_if_same_file((folder / "TEAM.DAT").string(), made.get());
    EXPECT_EQ(read_file(folder / "TEAM.DAT"), "teams");
    remove_if_same_file(path.string(), made.get());
    made.close();
    EXPECT_FALSE(path_exists(path.string()));
}

TEST(ReadAt, ThreadsSharingADescriptorEachGetTheirBytes)
{
    ScratchDirectory folder;
    const fs::path path = folder / "GAMES.DAT";
    std::string bytes(301'234, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    write_file(path, bytes);
    FileHandle file;
    ASSERT_EQ(open_regular_file(path.string(), FileAccess::read, file), FileOpen::opened);
    EXPECT_EQ(file_size(file.get()), static_cast<long long>(bytes.size()));

    // Each thread reads every other record, whole and in two parts; the last one is cut short by
    // the end of the file.
    std::atomic<int> wrong { 0 };
    const auto reader = [&](std::size_t first) {
        constexpr std::size_t RECORD = 5'000;
        for (int round = 0; round < 20; ++round)
            for (std::size_t record = first; record * RECORD < bytes.size(); record += 2) {
                const std::size_t at = record * RECORD;
                const std::size_t present = std::min(RECORD, bytes.size() - at);
                std::vector<std::uint8_t> whole(RECORD, 0xEE);
                if (read_at(file.get(), whole.data(), RECORD, at) != static_cast<long long>(present)
                    || std::memcmp(whole.data(), bytes.data() + at, present) != 0)
                    ++wrong;
                std::vector<std::uint8_t> head(100), rest(RECORD - 100);
                const ReadPart parts[]
                    = { { head.data(), head.size() }, { rest.data(), rest.size() } };
                if (read_parts_at(file.get(), parts, 2, at) != static_cast<long long>(present)
                    || std::memcmp(
                           head.data(), bytes.data() + at, std::min<std::size_t>(100, present))
                        != 0
                    || (present > 100
                        && std::memcmp(rest.data(), bytes.data() + at + 100, present - 100) != 0))
                    ++wrong;
            }
    };
    std::thread even(reader, 0);
    std::thread odd(reader, 1);
    even.join();
    odd.join();
    EXPECT_EQ(wrong.load(), 0);

    std::uint8_t byte = 0;
    EXPECT_EQ(read_at(file.get(), &byte, 1, bytes.size()), 0);
    EXPECT_EQ(read_at(file.get(), &byte, 1, std::uint64_t { 1 } << 40), 0);
    EXPECT_EQ(read_at(-1, &byte, 1, 0), -1);
}

TEST(FindDos, TakesNamesAsTheyAreGiven)
{
    struct Case {
        const char* directory;
        const char* name;
        const char* want;
    };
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

TEST(WindowsText, ConvertsWholeCharactersOnly)
{
    struct Case {
        std::wstring utf16;
        std::string utf8;
    };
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
    const std::string lone = utf8_of_any(L"a\xD800"
                                         L"b\xDC00");
    EXPECT_EQ(lone, "a\xED\xA0\x80"s + "b\xED\xB0\x80");
    EXPECT_EQ(utf16_of(lone), std::nullopt);
    // Never a best fit or a stand-in: an overlong '/', a byte that begins nothing, a zero.
    for (const std::string& bytes : { "\xC0\xAF"s, "O\xA9"s, "a\0b"s })
        EXPECT_EQ(utf16_of(bytes), std::nullopt);
}

TEST(OpenNamedStream, OpensFilesByTheirUtf8NameAndNoDevice)
{
    ScratchDirectory folder;
    const fs::path omega = folder.path() / fs::path(u8"\u03A9mega.txt");
    write_file(folder / "Omega.txt", "keep"s);
    const std::string name = utf8_name(omega);
    StreamHandle written;
    ASSERT_EQ(open_named_stream(name, "wb", written), FileOpen::opened);
    ASSERT_EQ(std::fputs("first\r\n", written.get()), 0);
    written.reset();
    // Opened again to write, the file is emptied.
    ASSERT_EQ(open_named_stream(name, "wb", written), FileOpen::opened);
    std::fputs("new\n", written.get());
    written.reset();
    EXPECT_EQ(read_file(omega), "new\n");
    EXPECT_EQ(read_file(folder / "Omega.txt"), "keep");
    StreamHandle read;
    ASSERT_EQ(open_named_stream(name, "rb", read), FileOpen::opened);
    char got[8] = {};
    EXPECT_EQ(std::fread(got, 1, sizeof got, read.get()), 4u);

    fs::create_directory(folder / "folder");
    const HANDLE pipe = ::CreateNamedPipeW(L"\\\\.\\pipe\\open_named_stream_test",
        PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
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
