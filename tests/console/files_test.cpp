// The file layer's promises that hold on every system, built and run for each: what the programs
// rely on when they open, read and replace the game's files. What only one system has is tested
// beside this, in files_posix_test.cpp and tests/windows/files_windows_test.cpp.
#include "file_checks.h"
#include "files.h"
#include "platform.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

// Both accesses and both openers run through one table, so the descriptor and the stream must give
// the same outcome and the same failure text for each name.
TEST(OpenRegularFile, OpensOnlyRegularFilesInBinary)
{
    ScratchDirectory folder;
    // CR LF and 0x1A are bytes that a Windows text-mode read would translate or take for the end
    // of the file. The literal is split before "c" because \x1ac would be read as one escape.
    const std::string bytes = "a\r\nb\x1a"s + "c"s;
    write_file(folder / "file", bytes);
    fs::create_directory(folder / "folder");
    struct Case {
        const char* name;
        FileOpen want;
        FileFault want_fault;
        const char* want_why; // what failure_text says; nullptr: the system's own words
    };
    const Case cases[] = {
        { "file", FileOpen::opened, FileFault::none, "" },
        { "missing", FileOpen::missing, FileFault::system, nullptr },
        { "missing/file", FileOpen::missing, FileFault::system, nullptr },
        { "folder", FileOpen::refused, FileFault::system, "Is a directory" },
    };
    for (const Case& c : cases)
        for (FileAccess access : { FileAccess::read, FileAccess::read_write }) {
            const std::string path = (folder / c.name).string();
            FileHandle file;
            FileFailure failure;
            EXPECT_EQ(open_regular_file(path, access, file, &failure), c.want) << c.name;
            // The handle holds a file exactly when the outcome is opened; after a failure it must
            // test false.
            EXPECT_EQ(static_cast<bool>(file), c.want == FileOpen::opened) << c.name;
            EXPECT_EQ(failure.fault, c.want_fault) << c.name;
            if (c.want_why != nullptr) {
                EXPECT_EQ(failure_text(failure), c.want_why) << c.name;
            }
            StreamHandle stream;
            FileFailure stream_failure;
            EXPECT_EQ(open_regular_stream(path, access, stream, &stream_failure), c.want) << c.name;
            EXPECT_EQ(failure_text(stream_failure), failure_text(failure)) << c.name;
        }

    StreamHandle stream;
    ASSERT_EQ(open_regular_stream((folder / "file").string(), FileAccess::read, stream),
        FileOpen::opened);
    // The buffer is one byte longer than the 6 written, so a read that gives too much shows up as
    // a longer string instead of being cut to fit.
    std::string got(bytes.size() + 1, '\0');
    got.resize(std::fread(got.data(), 1, got.size(), stream.get()));
    EXPECT_EQ(got, bytes);
    EXPECT_GE(stream_descriptor(stream.get()), 0);
    EXPECT_TRUE(stream_switches_direction(stream.get(), false));
}

namespace {

// A request to end that the stop handlers noted, for as long as the object lives.
class PendingStop {
public:
    // The flag is set by hand after the handlers are installed, so the file layer must look at
    // this variable itself when a call fails. No signal is raised, which keeps the test the same
    // on every system.
    PendingStop()
    {
        install_stop_handlers(noted, false);
        noted = SIGTERM;
    }
    // Clearing the flag lets later tests in the same process see ordinary failures again. Objects
    // share the flag, so two alive at once would end together.
    ~PendingStop() { noted = 0; }
    PendingStop(const PendingStop&) = delete;
    PendingStop& operator=(const PendingStop&) = delete;

private:
    // Static, so that the variable handed to the handlers outlives the object.
    static inline volatile std::sig_atomic_t noted = 0;
};

}

TEST(FileLayer, ACallThatFailsOnceARequestToEndCameIsInterrupted)
{
    ScratchDirectory folder;
    write_file(folder / "file", "x"s);
    const std::string file = (folder / "file").string();
    const std::string missing = (folder / "missing").string();
    // Declared after the folder and so destroyed before it: the scratch files are written before
    // the stop is pending, and the folder goes once it is cleared.
    const PendingStop stop;
    FileHandle handle;
    StreamHandle stream;
    std::uint8_t byte = 0;
    EXPECT_EQ(open_regular_file(missing, FileAccess::read, handle), FileOpen::interrupted);
    EXPECT_EQ(open_regular_stream(missing, FileAccess::read, stream), FileOpen::interrupted);
    EXPECT_EQ(open_named_stream(missing, "rb", stream), FileOpen::interrupted);
    // The name is taken, which without a stop gives refused, as the CreateNewFile test expects;
    // the pending stop takes precedence over that reason.
    EXPECT_EQ(create_new_file(file, handle), FileOpen::interrupted);
    // Descriptor -1 makes the read fail without needing a damaged file.
    EXPECT_EQ(read_up_to(-1, &byte, 1), READ_INTERRUPTED);
    // Not kept as a second link, as a file that cannot be read would be.
    EXPECT_EQ(keep_backup(missing, (folder / "backup").string()), BackupResult::interrupted);
    EXPECT_FALSE(path_exists((folder / "backup").string()));
    // What succeeds is done: the caller takes the stop at its next key read.
    ASSERT_EQ(open_regular_file(file, FileAccess::read, handle), FileOpen::opened);
    EXPECT_EQ(read_up_to(handle.get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
}

TEST(FileReplacement, ReplacesTheFileByteForByteAndLeavesNoTemporary)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);
    // Bytes that a text-mode descriptor would change: CR LF, and the DOS end of file.
    const std::string image = "new\r\n\x1a\n\0end"s;
    FileIdentity written;
    // The identity is handed out by the replacement itself and compared below with a fresh look at
    // the path. If the two differed, a caller would take its own write for another program's.
    ASSERT_EQ(replace_with(path, image, &written), ReplaceResult::done);
    EXPECT_EQ(read_file(path), image);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "XTRATEXT.DAT" });
    // What the editor keeps to notice another program's change: the file as it now stands.
    EXPECT_TRUE(same_identity(written, identify_file(path.string())));
}

TEST(FileReplacement, TakesOverALeftoverButNotAReplacementUnderWay)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    write_file(path, "old"s);
    // What a killed replacement leaves: its temporary file, which nobody holds.
    write_file(folder / "XTRATEXT.DAT.tmp", "half"s);
    {
        FileReplacement under_way;
        // Beginning succeeds although the temporary file exists, since a leftover without a holder
        // must not block every later replacement.
        ASSERT_EQ(under_way.begin(path.string()), ReplaceResult::done);
        // The same temporary name is now held by a living replacement, so a second writer is
        // turned away and the old bytes stay under the real name.
        EXPECT_EQ(replace_with(path, "second"), ReplaceResult::busy);
        EXPECT_EQ(read_file(path), "old");
    }
    // Going without a commit removes the temporary file and changes nothing.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "XTRATEXT.DAT" });
    EXPECT_EQ(read_file(path), "old");
    ASSERT_EQ(replace_with(path, "new"), ReplaceResult::done);
    EXPECT_EQ(read_file(path), "new");

    // The same for a file that is still to be made.
    FileReplacement under_way;
    ASSERT_EQ(under_way.begin((folder / "new").string()), ReplaceResult::done);
    FileReplacement second;
    // No target exists here, so the refusal has to come from the first replacement's hold. The
    // fault is busy and not system, which lets a caller tell this from an error of the system.
    EXPECT_EQ(second.begin((folder / "new").string()), ReplaceResult::busy);
    EXPECT_EQ(second.failure().fault, FileFault::busy);
}

TEST(FileReplacement, RefusesWhatItMayNotReplaceAndTouchesNothing)
{
    ScratchDirectory folder;
    write_file(folder / "read-only", "kept"s);
    fs::permissions(folder / "read-only", fs::perms::owner_read);
    fs::create_directory(folder / "folder");
    struct Case {
        const char* name;
        ReplaceResult want;
        const char* want_why; // nullptr: the system's own words
    };
    const Case cases[] = {
        { "read-only", ReplaceResult::read_only, nullptr },
        { "folder", ReplaceResult::failed, "Is a directory" },
        { "missing/file", ReplaceResult::failed, nullptr },
    };
    // Taken after the set-up and compared after the loop, so anything that a refused replacement
    // leaves behind in the folder is noticed.
    const std::string before = folder_contents(folder.path());
    for (const Case& c : cases) {
        FileReplacement replacement;
        EXPECT_EQ(replacement.begin((folder / c.name).string()), c.want) << c.name;
        const std::string why = failure_text(replacement.failure());
        EXPECT_EQ(replacement.failure().fault, FileFault::system) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        if (c.want_why != nullptr) {
            EXPECT_EQ(why, c.want_why) << c.name;
        }
        // After a failed begin the object stays usable but inert: write gives false and commit
        // gives failed. Neither may overwrite the first failure, or the user would be told of the
        // consequence instead of the cause.
        EXPECT_FALSE(replacement.write(bytes_of("new"), 3)) << c.name;
        EXPECT_EQ(replacement.commit(), ReplaceResult::failed) << c.name;
        EXPECT_EQ(failure_text(replacement.failure()), why) << c.name;
    }
    EXPECT_EQ(folder_contents(folder.path()), before);
    EXPECT_EQ(read_file(folder / "read-only"), "kept");
    // So that the scratch folder can be removed everywhere.
    fs::permissions(folder / "read-only", fs::perms::owner_all);
}

TEST(FileReplacement, NamesAFolderAtTheTemporaryNameAndLeavesItAlone)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    const fs::path temporary = folder / "file.tmp";
    write_file(path, "old"s);
    fs::create_directory(temporary);
    FileReplacement replacement;
    // The target itself could be replaced; it is the folder at its name plus ".tmp" that stops the
    // replacement.
    EXPECT_EQ(replacement.begin(path.string()), ReplaceResult::failed);
    // The obstacle carries the temporary path because the caller knows only the target's name, and
    // a bare "Is a directory" would seem to speak of that.
    EXPECT_EQ(replacement.failure().obstacle, temporary.string());
    EXPECT_EQ(
        failure_text(replacement.failure()), temporary.string() + " is in the way: Is a directory");
    EXPECT_TRUE(fs::is_directory(temporary));
    EXPECT_EQ(read_file(path), "old");
}

TEST(FileReplacement, CommitNewNeverReplacesAFile)
{
    ScratchDirectory folder;
    write_file(folder / "XTRATEXT.SAV", "mine"s);
    write_file(folder / "XTRATEXT.SA1", "another's"s);
    FileReplacement replacement;
    // Beginning on a name that exists is no error, even for a caller that means to use commit_new;
    // the name is checked at the commit.
    ASSERT_EQ(replacement.begin((folder / "XTRATEXT.SAV").string()), ReplaceResult::done);
    ASSERT_TRUE(replacement.write(bytes_of("new"), 3));
    EXPECT_EQ(replacement.commit_new(), ReplaceResult::exists);
    EXPECT_EQ(read_file(folder / "XTRATEXT.SAV"), "mine");
    // A commit_new that ends in exists keeps the written bytes, so the caller can try one name
    // after another without writing again. Here "new" is written once, refused at SAV and SA1, and
    // lands in SA2.
    replacement.retarget((folder / "XTRATEXT.SA1").string());
    EXPECT_EQ(replacement.commit_new(), ReplaceResult::exists);
    EXPECT_EQ(read_file(folder / "XTRATEXT.SA1"), "another's");
    replacement.retarget((folder / "XTRATEXT.SA2").string());
    EXPECT_EQ(replacement.target(), (folder / "XTRATEXT.SA2").string());
    ASSERT_EQ(replacement.commit_new(), ReplaceResult::done);
    EXPECT_EQ(read_file(folder / "XTRATEXT.SA2"), "new");
    EXPECT_EQ(names_in(folder.path()),
        (std::vector<std::string> { "XTRATEXT.SA1", "XTRATEXT.SA2", "XTRATEXT.SAV" }));
}

TEST(KeepBackup, KeepsTheFileWholeAndNeverReplacesAnOlderBackup)
{
    // A readable file is copied; a folder stands for a file that cannot be read, which is linked
    // (and a folder cannot be).
    struct Case {
        const char* name;
        const char* backup_there; // nullptr: none
        BackupResult want;
        const char* want_why; // nullptr: the system's own words
    };
    const Case cases[] = {
        { "copied", nullptr, BackupResult::kept, "" },
        { "over an older backup", "older", BackupResult::taken,
            "a file of that name is there already" },
        { "of a folder", nullptr, BackupResult::failed, nullptr },
        { "into a missing folder", nullptr, BackupResult::failed, nullptr },
    };
    for (const Case& c : cases) {
        // Each case gets a folder of its own, so a backup made by one cannot make the next report
        // taken.
        ScratchDirectory folder;
        fs::path file = folder / "XTRATEXT.DAT";
        fs::path backup = folder / "XTRATEXT.BAK";
        // The s suffix makes this a comparison of text; two plain literals would compare as
        // pointers. The assignment inside the call points file at the folder before it is created.
        if (c.name == "of a folder"s)
            fs::create_directory(file = folder / "folder");
        else
            write_file(file, "damaged\x01"s);
        if (c.name == "into a missing folder"s)
            backup = folder / "missing" / "XTRATEXT.BAK";
        if (c.backup_there != nullptr)
            write_file(backup, std::string(c.backup_there));
        // Includes the older backup where the case has one, so the comparison below also proves
        // that its bytes were left alone.
        const std::string before = folder_contents(folder.path());
        FileFailure failure;
        EXPECT_EQ(keep_backup(file.string(), backup.string(), &failure), c.want) << c.name;
        if (c.want_why != nullptr)
            EXPECT_EQ(failure_text(failure), c.want_why) << c.name;
        else
            EXPECT_EQ(failure.fault, FileFault::system) << c.name;
        if (c.want == BackupResult::kept) {
            EXPECT_EQ(read_file(backup), "damaged\x01"s);
            EXPECT_EQ(read_file(file), "damaged\x01"s);
            // A copy: a second link would change when the game writes the file in place.
            EXPECT_FALSE(fs::equivalent(file, backup));
            EXPECT_EQ(names_in(folder.path()),
                (std::vector<std::string> { "XTRATEXT.BAK", "XTRATEXT.DAT" }));
        } else {
            EXPECT_EQ(folder_contents(folder.path()), before) << c.name;
        }
    }
}

TEST(FileIdentity, NoticesAFileChangedReplacedCreatedOrRemoved)
{
    ScratchDirectory folder;
    const fs::path path = folder / "XTRATEXT.DAT";
    // Kept until the end of the test, where it stands for the state to which a removal must
    // return.
    const FileIdentity absent = identify_file(path.string());
    EXPECT_FALSE(absent.present);
    write_file(path, "one"s);
    const FileIdentity first = identify_file(path.string());
    EXPECT_FALSE(same_identity(absent, first));
    EXPECT_TRUE(same_identity(first, identify_file(path.string())));
    EXPECT_EQ(first.size, 3);

    // From 3 bytes to 6, so the size alone gives the change away, whatever the clock's resolution.
    write_file(path, "longer"s);
    const FileIdentity longer = identify_file(path.string());
    EXPECT_FALSE(same_identity(first, longer));
    // The same size, written at another time.
    write_file(path, "LONGER"s);
    // The time is moved by hand because two writes in quick succession can get the same timestamp,
    // and with equal sizes nothing would then differ.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
    const FileIdentity rewritten = identify_file(path.string());
    EXPECT_FALSE(same_identity(longer, rewritten));
    // Writing in place keeps the inode, so it was the time that told these two apart.
    EXPECT_EQ(rewritten.inode, longer.inode);

    // Another file of the same bytes under the name.
    ASSERT_EQ(replace_with(path, "LONGER"), ReplaceResult::done);
    EXPECT_FALSE(same_identity(rewritten, identify_file(path.string())));

    FileHandle file;
    ASSERT_EQ(open_regular_file(path.string(), FileAccess::read, file), FileOpen::opened);
    // An identity taken through a descriptor must equal one taken by path, or a file just opened
    // would look changed.
    EXPECT_TRUE(same_identity(identify_open_file(file.get()), identify_file(path.string())));
    // The extra "." makes the two strings differ, so comparing the paths as text would not be
    // enough.
    EXPECT_TRUE(same_file(path.string(), (folder.path() / "." / "XTRATEXT.DAT").string()));
    // Closed before the removal, since Windows can refuse to remove a file that is open or keep
    // its name until the last handle goes.
    file.close();

    fs::remove(path);
    // Two absent identities are equal: a file that was missing and still is counts as unchanged.
    EXPECT_TRUE(same_identity(absent, identify_file(path.string())));
}

TEST(CreateNewFile, MakesOnlyANewFileAndRemovesOnlyItsOwn)
{
    ScratchDirectory folder;
    const fs::path path = folder / "TEAMV3.DAT";
    write_file(folder / "TEAM.DAT", "teams"s);
    FileHandle taken;
    EXPECT_EQ(create_new_file((folder / "TEAM.DAT").string(), taken), FileOpen::refused);
    EXPECT_FALSE(taken);

    FileHandle made;
    ASSERT_EQ(create_new_file(path.string(), made), FileOpen::opened);
    EXPECT_TRUE(path_exists(path.string()));
    // Text mode on Windows would store CR LF as CR CR LF, and the size checked next would be 3
    // instead of 2.
    ASSERT_TRUE(write_all(made.get(), bytes_of("\r\n"), 2));
    EXPECT_EQ(file_size(made.get()), 2);
    // Another file of another name is not the one made.
    remove_if_same_file((folder / "TEAM.DAT").string(), made.get());
    EXPECT_EQ(read_file(folder / "TEAM.DAT"), "teams");
    // The handle is still open here, as it is what proves the file to be the caller's own. The
    // path is looked up only after the close, when no handle can hold the name any longer.
    remove_if_same_file(path.string(), made.get());
    made.close();
    EXPECT_FALSE(path_exists(path.string()));
}

TEST(ReadAt, ThreadsSharingADescriptorEachGetTheirBytes)
{
    ScratchDirectory folder;
    const fs::path path = folder / "GAMES.DAT";
    std::string bytes(301'234, '\0');
    // By itself i * 7 repeats every 256 bytes; the i / 251 term shifts the pattern. Byte 0 is 0
    // and byte 256 is 1, so bytes from a wrong offset are unlikely to match.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    write_file(path, bytes);
    FileHandle file;
    ASSERT_EQ(open_regular_file(path.string(), FileAccess::read, file), FileOpen::opened);
    EXPECT_EQ(file_size(file.get()), static_cast<long long>(bytes.size()));

    // Each thread reads every other record; the last one is cut short by the end of the file.
    std::atomic<int> wrong { 0 };
    const auto reader = [&](std::size_t first) {
        constexpr std::size_t RECORD = 5'000;
        // Repeated so that the two threads overlap; a read that moved a shared file position would
        // then sooner or later fetch the other's bytes.
        for (int round = 0; round < 20; ++round)
            for (std::size_t record = first; record * RECORD < bytes.size(); record += 2) {
                const std::size_t at = record * RECORD;
                // The last record, 60, starts at 300,000 and has 1,234 bytes, so read_at must
                // return 1,234 there and 5,000 elsewhere.
                const std::size_t present = std::min(RECORD, bytes.size() - at);
                // A fresh buffer for each read, so bytes left from an earlier round cannot pass
                // for a good result.
                std::vector<std::uint8_t> whole(RECORD, 0xEE);
                if (read_at(file.get(), whole.data(), RECORD, at) != static_cast<long long>(present)
                    || std::memcmp(whole.data(), bytes.data() + at, present) != 0)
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
    // Cut to 32 bits this offset would be 0 and the read would give a byte, so the result 0 shows
    // that the whole offset is used.
    EXPECT_EQ(read_at(file.get(), &byte, 1, std::uint64_t { 1 } << 40), 0);
    EXPECT_EQ(read_at(-1, &byte, 1, 0), -1);
}

TEST(OpenNamedStream, OpensAFileByItsUtf8NameAndEmptiesItToWrite)
{
    ScratchDirectory folder;
    const fs::path omega = folder.path() / fs::path(u8"\u03A9mega.txt");
    // A conversion that turned the Greek capital into a plain O would open this neighbour, and
    // "wb" would empty it.
    write_file(folder / "Omega.txt", "keep"s);
    const std::string name = utf8_name(omega);
    StreamHandle written;
    ASSERT_EQ(open_named_stream(name, "wb", written), FileOpen::opened);
    ASSERT_GE(std::fputs("first\r\n", written.get()), 0);
    // Closing flushes the text to the file before it is opened again.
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
}
