// textedit among the faults of a real folder: records it does not know, files it cannot read,
// game files that are no regular files, a second editor saving in between, and a signal that
// ends it with edits pending.
#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// PROGRAM_DIR has to be a string literal from the build, since it is joined to "/textedit" by the
// preprocessor's rules and not by +.
const std::string TEXTEDIT = PROGRAM_DIR "/textedit";
// The 13 blanks are the centring of a text of 53 characters in 80 columns: (80 - 53) / 2 = 13.
// Change the words and the blanks must change with them.
const std::string UNREADABLE_NOTICE
    = std::string(13, ' ') + "XTRATEXT.DAT cannot be read; it will not be replaced.";
const std::string CHANGED_QUESTION
    = "XTRATEXT.DAT was changed by another program. Overwrite it (Y/N)?";

// Hit 662 opened, its first character typed over with the letter, stored, and the chooser left.
std::string edit_662(char letter) { return "2662\r"s + letter + "\x1b" + "0\r"; }

// Builds one record as bytes: number, then length, both low byte first, then the text and a
// closing zero byte. record(662, "mine") is 96 02 05 00, "mine", 00: nine bytes, as 662 is 0x0296.
// The tests end a list of records by adding two zero bytes, where the next number would stand.
std::string record(std::uint16_t number, const std::string& text)
{
    // The length counts the closing zero byte too, so an empty text has length 1. A text of 65535
    // characters or more would wrap round in the 16 bits.
    const auto length = static_cast<std::uint16_t>(text.size() + 1);
    // The zero is added as a char. Added as the literal "\0" it would be an empty C string and
    // append nothing.
    return std::string { static_cast<char>(number & 0xFF), static_cast<char>(number >> 8),
        static_cast<char>(length & 0xFF), static_cast<char>(length >> 8) }
    + text + '\0';
}

bool starts_with(const std::string& text, const std::string& start)
{
    // compare cuts its range to what the text holds, so a text shorter than the start compares
    // unequal and needs no check of its own.
    return text.compare(0, start.size(), start) == 0;
}

bool ends_with(const std::string& text, const std::string& end)
{
    // The size is tested first because the subtraction is unsigned: with a text shorter than the
    // end it would wrap to a huge position, and compare would throw.
    return text.size() >= end.size()
        && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A message under the menu, which goes on in the next row when it is longer than one.
std::string message_rows(const std::string& screen, int row)
{
    // Reads one row further and no more, so a message of three rows loses its last one here;
    // rows_from takes messages of any length. An empty second row adds no blank.
    const std::string next = screen_row(screen, row + 1);
    return screen_row(screen, row) + (next.empty() ? "" : " " + next);
}

// What the programs name as the folder they looked in.
std::string folder_name(const ScratchDirectory& directory)
{
    // canonical resolves symbolic links, which matters where the temporary folder is reached
    // through one. It throws if the folder is gone, so call it while the ScratchDirectory lives.
    return fs::canonical(directory.path()).string();
}

// An XTRATEXT.DAT whose second record is cut short by the end of the file.
const std::string DAMAGED = record(662, "mine") + "\x56\0\x09\0rest"s;

// A fresh game folder filled with the sample files, and the way to run textedit in it. The folder
// belongs to the object, so paths made with / are good for as long as the object lives; each case
// of a table makes its own, so that no case sees the files of another.
struct Folder {
    ScratchDirectory directory;
    // EXPECT and not ASSERT, because ASSERT returns from the function with a value-less return
    // that a constructor does not allow. A failed write marks the test as failed but lets it go
    // on.
    Folder() { EXPECT_EQ(write_textedit_samples(directory.path().string()), 0); }
    fs::path operator/(std::string_view name) const { return directory / name; }
    // Runs the editor from start to end with all its keys given beforehand. When the keys run out
    // before the program has left, the tests below expect status 2; they use this to stop at a
    // chosen screen and read it.
    ProgramRun run(std::string_view keys, const ProgramUser* user = nullptr) const
    {
        return run_program(TEXTEDIT, directory.path(), keys, {}, user);
    }
};

// An XTRATEXT.DAT whose text of 662 is "mine", and what a recovery file holds once edit_662('Z')
// has typed over it.
const std::string MINE = record(662, "mine") + "\0\0"s;
// Typing replaces the first character and inserts none, so "mine" becomes "Zine" with the same
// length of 5 in its record.
const std::string ZINE = record(662, "Zine") + "\0\0"s;

// A text as write_centred puts it on its row.
std::string centred(const std::string& text)
{
    // An odd remainder leaves the spare blank on the right: 53 characters give 27 / 2 = 13 blanks
    // on the left. The text may have 80 characters at most, since the unsigned subtraction would
    // wrap beyond that.
    return std::string((80 - text.size()) / 2, ' ') + text;
}

// The rows of the screen from `row` to the first empty one, joined by blanks: a message whose
// paragraphs are broken into rows.
std::string rows_from(const std::string& screen, int row)
{
    std::string joined = screen_row(screen, row);
    // The row is raised before each read, so the first row is not read twice. The message needs an
    // empty row below it, or whatever stands there is joined to it.
    for (std::string next; !(next = screen_row(screen, ++row)).empty();)
        joined += " " + next;
    return joined;
}

// A folder as a line about recovery files names it: cut from its start to 30 characters.
std::string shown_folder(const std::string& folder)
{
    // Three dots and the last 27 characters make 30. A folder of 31 characters thus loses its
    // first four, and one of exactly 30 is shown whole.
    return folder.size() <= 30 ? folder : "..." + folder.substr(folder.size() - 27);
}

// HOME names a folder of the test's own while the object lives, so that no run writes into the
// real one.
struct ScratchHome {
    ScratchDirectory directory;
    // Empty when HOME was not set at all, which is not the same as HOME set to an empty string. It
    // holds a copy, because the pointer from getenv need not outlive a change of the environment.
    std::optional<std::string> saved;
    ScratchHome()
    {
        if (const char* home = std::getenv("HOME"))
            saved = home;
        set_environment("HOME", directory.path().c_str());
    }
    // The body of a destructor runs before the members are destroyed, so HOME has its old value
    // again before the scratch folder goes. A later change of HOME by the test, as in the last
    // test here, is undone as well.
    ~ScratchHome() { set_environment("HOME", saved ? saved->c_str() : nullptr); }
    // A copy would put the old HOME back when it died, while the first object was still meant to
    // be in force.
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
};

// Every name a recovery file may take, taken in the folder.
void take_recovery_names(const fs::path& folder)
{
    // Ten names in all: XTRATEXT.SAV and XTRATEXT.SA1 to XTRATEXT.SA9. The bytes "older" let a
    // test see whether one of them was overwritten.
    write_file(folder / "XTRATEXT.SAV", "older"s);
    for (char digit = '1'; digit <= '9'; ++digit)
        write_file(folder / ("XTRATEXT.SA"s + digit), "older"s);
}

// Shown under the menu after a failed save with edits pending: the first leave has failed, and the
// next one ends the program with a recovery file.
const std::string NOT_SAVED_NOTICE
    = "Not saved. The next 0 or Escape leaves with your texts kept in a recovery file.";
// Takes the place of the notice above when the run has edited nothing, so there is no text to
// keep.
const std::string NOTHING_CHANGED_NOTICE
    = "Not saved, but nothing was changed: the next 0 or Escape leaves.";
// Follows when the recovery file has failed as well; one more leave then ends the program without
// the edits.
const std::string NO_RECOVERY_NOTICE
    = "No recovery file could be written: the next 0 or Escape loses your edits.";
// The reason given for a folder that take_recovery_names has filled. It stands without a full stop
// because the messages go on after it.
const std::string ALL_TAKEN = "XTRATEXT.SAV and XTRATEXT.SA1 to XTRATEXT.SA9 are all taken";

}

// Nothing is edited, yet the leave writes the file anew, which shows in the two records of 86
// becoming one.
TEST(TextEditFiles, AStartAndLeaveKeepsEveryRecordOfTheFile)
{
    Folder folder;
    // Numbers 1 and 2000 are in no catalogue entry; 86 comes twice.
    write_file(folder / "XTRATEXT.DAT",
        record(86, "first") + record(1, "kept") + record(2000, "") + record(86, "later")
            + record(1, "kept") + "\0\0"s);
    const ProgramRun run = folder.run("0");
    EXPECT_EQ(run.exit_status, 0) << run.error;
    // For the known number 86 the later text wins but stands where the first record stood. The
    // unknown number 1 is not merged: both its records stay, in their places. The order of the
    // others is unchanged.
    EXPECT_EQ(read_file(folder / "XTRATEXT.DAT"),
        record(86, "later") + record(1, "kept") + record(2000, "") + record(1, "kept") + "\0\0"s);
    // The file is whole, so no backup is due; that is for damaged files.
    EXPECT_FALSE(fs::exists(folder / "XTRATEXT.BAK"));
}

// Each kind of unreadable file is met by two runs in the same folder: one that edits nothing and
// one that edits 662. Both must end with status 1 and leave what stands at XTRATEXT.DAT as it was.
TEST(TextEditFiles, AFileThatCannotBeReadIsNeverReplaced)
{
    // The write-only case needs a user whom permission bits bind; the superuser may read the file
    // regardless. Without such a user the case is passed over.
    const std::optional<ProgramUser> user = unprivileged_user();
    for (const char* kind : { "folder", "fifo", "write-only" }) {
        Folder folder;
        const fs::path path = folder / "XTRATEXT.DAT";
        const ProgramUser* as = nullptr;
        // The s makes a std::string, so the characters are compared. Two plain char pointers would
        // be compared by address.
        if (kind == "folder"s) {
            fs::create_directory(path);
        } else if (kind == "fifo"s) {
            // Nothing opens the other end of this FIFO, so an ordinary blocking open for reading
            // would wait for good. The run's coming to an end is part of what is tested.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            // Leaves this case out but not the ones before it; the skip after the loop reports it.
            if (!user)
                continue;
            write_file(path, record(662, "mine") + "\0\0"s);
            fs::permissions(path, fs::perms::owner_write);
            give_to(folder.directory.path(), *user);
            as = &*user;
        }
        ProgramRun run = folder.run("0", as);
        EXPECT_EQ(run.exit_status, 1) << kind;
        EXPECT_EQ(screen_row(run.screen, 20), UNREADABLE_NOTICE) << kind;
        // Row 18 is where a recovery file would be named. The first run has no edits, so it has
        // nothing to keep.
        EXPECT_EQ(screen_row(run.screen, 18), "") << kind;
        // The next row says why, the folder cut to fit the row.
        const std::string why = screen_row(run.screen, 21);
        const char* want_why = kind == "folder"s ? ": Is a directory."
            : kind == "fifo"s                    ? ": not a regular file."
                                                 : ": Permission denied.";
        EXPECT_NE(why.find("Cannot read XTRATEXT.DAT in "), std::string::npos) << why;
        // The end of the row is compared and not its whole, because the folder in the middle
        // varies and may be cut.
        EXPECT_TRUE(ends_with(why, want_why)) << why;
        EXPECT_LE(why.size(), 80u) << why;

        // The edits of the run go to the recovery file instead.
        run = folder.run(edit_662('Z') + "0", as);
        EXPECT_EQ(run.exit_status, 1) << kind;
        EXPECT_EQ(screen_row(run.screen, 18), "Your texts are in XTRATEXT.SAV.") << kind;
        EXPECT_EQ(screen_row(run.screen, 19), "To take them back: textedit --import XTRATEXT.SAV")
            << kind;
        // The two bytes are 0x0296 with the low byte first: the record of 662 comes first in the
        // file.
        EXPECT_TRUE(starts_with(read_file(folder / "XTRATEXT.SAV"), "\x96\x02"s)) << kind; // 662
        // The Z stands over the first letter of the sample folder's own text of 662. In the
        // write-only case that also shows that "mine" was not read, or the text would be "Zine".
        EXPECT_NE(read_file(folder / "XTRATEXT.SAV").find("Zdld> lines up"), std::string::npos)
            << kind;
        // Looks at the file after both runs. For the write-only file the size stands in for the
        // contents: nine bytes of record and the two closing zeros.
        if (kind == "folder"s)
            EXPECT_TRUE(fs::is_empty(path));
        else if (kind == "write-only"s)
            EXPECT_EQ(fs::file_size(path), record(662, "mine").size() + 2);
        else
            EXPECT_TRUE(fs::is_fifo(path));
    }
    // The skip comes last so that the other two kinds are tested in any case, and the gap still
    // shows in the report.
    if (!user)
        GTEST_SKIP()
            << "no unprivileged user may run the programs: the write-only case was not run";
}

// Two of the files are needed to start, and the editor ends with status 1 naming the file; it
// starts without the other two, and status 0 with the menu's frame on row 1 proves it.
TEST(TextEditFiles, GameFilesThatAreNoRegularFilesAreNeverWaitedOn)
{
    struct Case {
        const char* file;
        int want_status;
        // The three bytes are the UTF-8 form of the upper left corner of a box, here after 20
        // blanks.
        const char* want_row_1; // the start of the first row of the last screen
    };
    const Case cases[] = {
        { "TXTTOK.DAT", 1, "Cannot read TXTTOK.DAT" },
        { "TXTWRD.DAT", 1, "Cannot read TXTWRD.DAT" },
        { "ACTION.DAT", 0, "                    \xE2\x94\x8C" },
        { "LEAGUE.DAT", 0, "                    \xE2\x94\x8C" },
    };
    for (const Case& c : cases) {
        Folder folder;
        // mkfifo fails where a name exists already, so the sample file has to go first.
        fs::remove(folder / c.file);
        ASSERT_EQ(mkfifo((folder / c.file).c_str(), 0600), 0);
        const ProgramRun run = folder.run("0");
        EXPECT_EQ(run.exit_status, c.want_status) << c.file;
        EXPECT_TRUE(starts_with(screen_row(run.screen, 1), c.want_row_1))
            << c.file << ": " << run.screen;
    }
}

// Both editors change the same letter of the same text, so an S or an F in front of "dld>" tells
// whose save the file holds.
TEST(TextEditFiles, ASaveAfterAnotherEditorsSaveAsksBeforeOverwriting)
{
    Folder folder;
    RunningProgram first(TEXTEDIT, folder.directory.path());
    // Without this wait the second editor could save before the first had read the folder; the
    // first would then see no change and ask nothing.
    ASSERT_TRUE(first.wait_until_waiting_for_keys());

    // A second editor starts after the first has read the folder, and saves first.
    ASSERT_EQ(folder.run(edit_662('S') + "0").exit_status, 0);
    const std::string second_save = read_file(folder / "XTRATEXT.DAT");
    // Makes sure that the second save took place; the comparison after N would prove little
    // otherwise.
    ASSERT_NE(second_save.find("Sdld>"), std::string::npos);

    // N keeps the other's file and the first editor's edits; Y then overwrites it.
    first.send(edit_662('F') + "0");
    // The first editor is now at the question. Each answer is sent apart and waited for, so that
    // the file can be read while the editor stands still.
    ASSERT_TRUE(first.wait_until_waiting_for_keys());
    first.send("n");
    ASSERT_TRUE(first.wait_until_waiting_for_keys());
    EXPECT_EQ(read_file(folder / "XTRATEXT.DAT"), second_save);
    // After N the editor is back in the menu, so the 0 leaves a second time and brings the same
    // question, which the y answers. The F edit was not lost by the N.
    first.send("0y");
    const ProgramRun run = first.finish();
    EXPECT_EQ(run.exit_status, 0) << run.error;
    EXPECT_EQ(screen_row(run.screen, 18), CHANGED_QUESTION);
    EXPECT_NE(read_file(folder / "XTRATEXT.DAT").find("Fdld>"), std::string::npos);
}

// The keys bring the editor to a known point, then the signal ends it. What is checked is the exit
// status, the recovery file and that XTRATEXT.DAT is not written by a run that was cut off.
TEST(TextEditFiles, ASignalToEndKeepsPendingEditsInARecoveryFile)
{
    struct Case {
        const char* name;
        std::string keys;
        int signal;
        const char* want_file; // nullptr: no recovery file is written
    };
    const Case cases[] = {
        { "a stored edit, SIGTERM", edit_662('Z'), SIGTERM, "XTRATEXT.SAV" },
        { "the text open in the editor, SIGTERM", "2662\rZ", SIGTERM, "XTRATEXT.SAV" },
        { "a stored edit, SIGHUP", edit_662('Z'), SIGHUP, "XTRATEXT.SAV" },
        { "a recovery file already there", edit_662('Z'), SIGTERM, "XTRATEXT.SA1" },
        { "Ctrl-C is the deliberate way out", edit_662('Z'), SIGINT, nullptr },
        { "nothing edited", "2662\r", SIGTERM, nullptr },
    };
    for (const Case& c : cases) {
        Folder folder;
        // With XTRATEXT.SAV taken the next free name is XTRATEXT.SA1. The null test must come
        // first, as a std::string cannot be compared with a null pointer.
        if (c.want_file != nullptr && c.want_file == "XTRATEXT.SA1"s)
            write_file(folder / "XTRATEXT.SAV", "older"s);
        RunningProgram editor(TEXTEDIT, folder.directory.path());
        editor.send(c.keys);
        // The signal must not overtake the keys: sent at once, it could end the editor before
        // there was an edit to keep.
        ASSERT_TRUE(editor.wait_until_waiting_for_keys()) << c.name;
        editor.send_signal(c.signal);
        const ProgramRun run = editor.finish();
        // The shell's way of telling death by a signal: 143 for SIGTERM, 129 for SIGHUP and 130
        // for SIGINT.
        EXPECT_EQ(run.exit_status, 128 + c.signal) << c.name;
        EXPECT_FALSE(fs::exists(folder / "XTRATEXT.DAT")) << c.name;
        if (c.want_file == nullptr) {
            // The name a first recovery file would take is still free, so none was written.
            EXPECT_FALSE(fs::exists(folder / "XTRATEXT.SAV")) << c.name;
            continue;
        }
        const std::string kept = read_file(folder / c.want_file);
        EXPECT_TRUE(starts_with(kept, "\x96\x02"s)) << c.name; // 662
        EXPECT_NE(kept.find("Zdld> lines up"), std::string::npos) << c.name;
        EXPECT_NE(run.error.find(c.want_file), std::string::npos) << c.name << ": " << run.error;
    }
}

// The stop comes inside the save's read of the damaged file that it keeps as a backup: a lease
// that the test holds on XTRATEXT.DAT makes that open fail, and its break is reported to the
// editor as SIGTERM, so the signal is there before the failed open returns.
TEST(TextEditFiles, ASignalInsideAFileOperationKeepsPendingEditsInARecoveryFile)
{
    Folder folder;
    // The second record of DAMAGED claims number 86 and a length of 9, but four bytes follow. The
    // first record is whole and still gives 662 its text "mine".
    write_file(folder / "XTRATEXT.DAT", DAMAGED);
    RunningProgram editor(TEXTEDIT, folder.directory.path());
    editor.send(edit_662('Z'));
    // A write lease is granted while no one else has the file open, so the editor must have
    // finished reading it by now.
    ASSERT_TRUE(editor.wait_until_waiting_for_keys());
    const int leased = open((folder / "XTRATEXT.DAT").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(leased, 0);
    if (fcntl(leased, F_SETLEASE, F_WRLCK) != 0) {
        // GTEST_SKIP returns from the test, so the descriptor has to be closed before it.
        close(leased);
        GTEST_SKIP() << "the file system of the scratch folder gives no leases";
    }
    // A broken lease is reported by SIGIO to its holder unless told otherwise. These two calls
    // change the signal to SIGTERM and the receiver to the editor; both must be in force before
    // the 0 starts the save.
    ASSERT_EQ(fcntl(leased, F_SETSIG, SIGTERM), 0);
    ASSERT_EQ(fcntl(leased, F_SETOWN, editor.process_id()), 0);
    editor.send("0");
    const ProgramRun run = editor.finish();
    // Closing gives up the lease, so it waits until the editor has ended; earlier, the save could
    // open the file.
    close(leased);
    EXPECT_EQ(run.exit_status, 128 + SIGTERM) << run.error;
    // The save was broken off before it touched anything: the damaged file is whole and no backup
    // was begun.
    EXPECT_EQ(read_file(folder / "XTRATEXT.DAT"), DAMAGED);
    EXPECT_FALSE(fs::exists(folder / "XTRATEXT.BAK"));
    ASSERT_TRUE(fs::exists(folder / "XTRATEXT.SAV")) << run.error;
    // "Zine" and not "Zdld>": the edit was made on the text that the damaged file still yielded.
    EXPECT_NE(read_file(folder / "XTRATEXT.SAV").find("Zine"), std::string::npos);
    EXPECT_NE(run.error.find("XTRATEXT.SAV"), std::string::npos) << run.error;
}

// Each case lays out recovery files in the game folder and the home folder and reads row 20 of the
// menu. A file is named when it holds a text that XTRATEXT.DAT has not; one that is damaged or no
// regular file is passed over in silence.
TEST(TextEditFiles, AtStartTheMenuNamesARecoveryFileWithTextsThatXtratextLacks)
{
    const std::string mine = record(662, "mine") + "\0\0"s;
    const std::string newer = record(662, "Zmine") + "\0\0"s;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // "~/" names one in the home
        std::string want; // row 20 without its centring; "~/" stands for the home folder
    };
    // The second case shows that an empty text counts as a text, and that a file whose texts are
    // all held is left out. The damaged one lacks just the two closing zeros. With several, the
    // first is named and the rest counted, home folder included: three files make "and 2 more".
    const Case cases[] = {
        { "a changed text", { { "XTRATEXT.SAV", newer } },
            "Earlier texts are in XTRATEXT.SAV: textedit --import XTRATEXT.SAV" },
        { "a text that XTRATEXT.DAT lacks, any case",
            { { "XTRATEXT.SAV", mine }, { "xtratext.sa1", record(86, "") + "\0\0"s } },
            "Earlier texts are in xtratext.sa1: textedit --import xtratext.sa1" },
        { "a record of an unknown number", { { "XTRATEXT.SA9", record(3000, "x") + "\0\0"s } },
            "Earlier texts are in XTRATEXT.SA9: textedit --import XTRATEXT.SA9" },
        { "every text held already", { { "XTRATEXT.SAV", mine }, { "~/XTRATEXT.SAV", "\0\0"s } },
            "" },
        { "a damaged file, a FIFO",
            { { "XTRATEXT.SAV", record(662, "Zmine") }, { "XTRATEXT.SA1", "fifo" } }, "" },
        { "several",
            { { "XTRATEXT.SAV", newer }, { "XTRATEXT.SA3", newer }, { "~/XTRATEXT.SA1", newer } },
            "Earlier texts are in XTRATEXT.SAV and 2 more: textedit --import XTRATEXT.SAV" },
        { "the home folder", { { "~/xtratext.sav", newer } },
            "Earlier texts: textedit --import ~/xtratext.sav" },
    };
    const char* saved = std::getenv("HOME");
    // The text is copied before the loop changes HOME; the pointer itself is later tested for null
    // and not read.
    const std::string saved_home = saved ? saved : "";
    for (const Case& c : cases) {
        Folder folder;
        ScratchDirectory home;
        // Set for every case, so that recovery files in the real home folder cannot turn up in the
        // row.
        set_environment("HOME", home.path().c_str());
        write_file(folder / "XTRATEXT.DAT", mine);
        for (const auto& [name, bytes] : c.files) {
            // The "~/" is dropped before the join, as "~/XTRATEXT.SAV" becomes XTRATEXT.SAV in the
            // scratch home.
            const fs::path path = starts_with(name, "~/") ? home / name.substr(2) : folder / name;
            if (bytes == "fifo")
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            else
                write_file(path, bytes);
        }
        const ProgramRun run = folder.run("0");
        EXPECT_EQ(run.exit_status, 0) << c.name;
        std::string want = c.want;
        // Replaces one character, the ~, and keeps the slash: "~/xtratext.sav" turns into the home
        // folder's path followed by "/xtratext.sav".
        for (std::size_t at; (at = want.find("~/")) != std::string::npos;)
            want.replace(at, 1, home.path().string());
        const std::string row = screen_row(run.screen, 20);
        // For an empty row find_first_not_of gives npos, at which substr would throw; min turns it
        // into the row's size, and the result is the empty string that some cases want.
        EXPECT_EQ(row.substr(std::min(row.find_first_not_of(' '), row.size())), want) << c.name;
        EXPECT_LE(row.size(), 79u) << c.name;
    }
    if (saved)
        set_environment("HOME", saved_home.c_str());
    else
        set_environment("HOME", nullptr);
}

// The notice that stands on row 20 in the test before moves down to row 22 here, because the
// unreadable file takes rows 20 and 21 for its own notice and the reason.
TEST(TextEditFiles, TheNoticeOfARecoveryFileComesAfterThatOfAnUnreadableXtratext)
{
    Folder folder;
    fs::create_directory(folder / "XTRATEXT.DAT");
    write_file(folder / "XTRATEXT.SAV", record(662, "Zmine") + "\0\0"s);
    const ProgramRun run = folder.run("0");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(screen_row(run.screen, 20), UNREADABLE_NOTICE);
    EXPECT_NE(screen_row(run.screen, 21).find("Cannot read XTRATEXT.DAT in "), std::string::npos);
    // 65 characters centred in 80 columns: (80 - 65) / 2 = 7 blanks.
    EXPECT_EQ(screen_row(run.screen, 22),
        "       Earlier texts are in XTRATEXT.SAV: textedit --import XTRATEXT.SAV");
}

// Three runs go through the names in turn. XTRATEXT.BAK is taken from the start, so the first save
// uses XTRATEXT.BK1 and the import after it XTRATEXT.BK2.
TEST(TextEditFiles, ADamagedFileIsKeptUnderTheFirstFreeBackupName)
{
    Folder folder;
    write_file(folder / "XTRATEXT.DAT", DAMAGED);
    write_file(folder / "XTRATEXT.BAK", "older"s);
    write_file(folder / "texts.txt", "86 \"new\"\n"s);

    // The menu says what the save will do; the last screen, what it did.
    ProgramRun run = folder.run("");
    // With no keys the run stops at the menu. Nothing has been moved yet, so the next run finds
    // the same damaged file and the same free name.
    EXPECT_EQ(screen_row(run.screen, 20),
        std::string(8, ' ') + "XTRATEXT.DAT is damaged; leaving keeps it whole as XTRATEXT.BK1.");
    run = folder.run("0");
    EXPECT_EQ(run.exit_status, 0) << run.error;
    EXPECT_EQ(screen_row(run.screen, 20),
        std::string(15, ' ') + "The damaged XTRATEXT.DAT is kept as XTRATEXT.BK1.");
    EXPECT_EQ(read_file(folder / "XTRATEXT.BAK"), "older");
    EXPECT_EQ(read_file(folder / "XTRATEXT.BK1"), DAMAGED);

    // --import says it on standard error.
    write_file(folder / "XTRATEXT.DAT", DAMAGED);
    // The leave before this has put a whole file in place of the damaged one, so the damage had to
    // be written again for the import to meet it.
    run = run_program(TEXTEDIT, folder.directory.path(), "", { "--import", "texts.txt" });
    EXPECT_EQ(run.exit_status, 0) << run.error;
    EXPECT_TRUE(
        ends_with(run.error, "textedit: the damaged XTRATEXT.DAT is kept as XTRATEXT.BK2\n"))
        << run.error;
    // The second backup must not overwrite the first.
    EXPECT_EQ(read_file(folder / "XTRATEXT.BK1"), DAMAGED);
    EXPECT_EQ(read_file(folder / "XTRATEXT.BK2"), DAMAGED);
    EXPECT_NE(read_file(folder / "XTRATEXT.DAT").find("new"), std::string::npos);
}

// Without its backup a damaged file may not be replaced. Each case is tried by an import and by
// the editor in the same folder, and the contents taken beforehand must be the same after both.
TEST(TextEditFiles, ASaveThatCannotKeepTheBackupReplacesNothingAndSaysWhy)
{
    struct Case {
        const char* name;
        std::string want_why; // after "the damaged XTRATEXT.DAT in FOLDER"
    };
    const Case cases[] = {
        { "every name taken", ": XTRATEXT.BAK and XTRATEXT.BK1 to XTRATEXT.BK9 are all taken" },
        { "the backup's temporary file in the way",
            " as XTRATEXT.BAK: XTRATEXT.BAK.tmp is in the way: Is a directory" },
    };
    for (const Case& c : cases) {
        Folder folder;
        write_file(folder / "XTRATEXT.DAT", DAMAGED);
        write_file(folder / "texts.txt", "86 \"new\"\n"s);
        if (c.name == "every name taken"s) {
            write_file(folder / "XTRATEXT.BAK", "older"s);
            for (char digit = '1'; digit <= '9'; ++digit)
                write_file(folder / ("XTRATEXT.BK"s + digit), "older"s);
        } else {
            // The backup is written under this temporary name first, so a folder there stops it
            // although XTRATEXT.BAK itself is free.
            fs::create_directory(folder / "XTRATEXT.BAK.tmp");
        }
        const std::string before = folder_contents(folder.directory.path());
        const std::string want = "cannot keep the damaged XTRATEXT.DAT in "
            + folder_name(folder.directory) + c.want_why;

        ProgramRun run
            = run_program(TEXTEDIT, folder.directory.path(), "", { "--import", "texts.txt" });
        EXPECT_EQ(run.exit_status, 1) << c.name;
        EXPECT_TRUE(ends_with(run.error, "textedit: " + want + "; it is left as it was\n"))
            << run.error;
        EXPECT_EQ(folder_contents(folder.directory.path()), before) << c.name;

        // The editor says it under the menu and comes back to it; the keys end there.
        run = folder.run("0");
        EXPECT_EQ(run.exit_status, 2) << c.name;
        // The screen has the message of standard error as a sentence, with a capital C in place of
        // the c. It may run into a second row.
        EXPECT_EQ(message_rows(run.screen, 18), "C" + want.substr(1) + ". Press a key.") << c.name;
        EXPECT_EQ(folder_contents(folder.directory.path()), before) << c.name;
    }
}

// The same message is checked on both ways to a save, the import and the leave of the editor, and
// neither may leave a trace in the folder.
TEST(TextEditFiles, AFailedSaveSaysWhereAndWhy)
{
    struct Case {
        const char* name;
        std::string want_why;
    };
    const Case cases[] = {
        { "read-only", "Permission denied" },
        { "a link at the temporary name", "XTRATEXT.DAT.tmp is in the way: a symbolic link" },
        { "a folder at the temporary name", "XTRATEXT.DAT.tmp is in the way: Is a directory" },
    };
    for (const Case& c : cases) {
        Folder folder;
        write_file(folder / "XTRATEXT.DAT", record(662, "mine") + "\0\0"s);
        write_file(folder / "texts.txt", "86 \"new\"\n"s);
        if (c.name == "read-only"s)
            fs::permissions(folder / "XTRATEXT.DAT", fs::perms::owner_read);
        else if (c.name == "a link at the temporary name"s)
            fs::create_symlink("texts.txt", folder / "XTRATEXT.DAT.tmp");
        else
            fs::create_directory(folder / "XTRATEXT.DAT.tmp");
        // Taken after the obstacle is in place, so the obstacle is part of what must still be
        // there.
        const std::string before = folder_contents(folder.directory.path());
        const std::string want
            = "cannot write XTRATEXT.DAT in " + folder_name(folder.directory) + ": " + c.want_why;

        ProgramRun run
            = run_program(TEXTEDIT, folder.directory.path(), "", { "--import", "texts.txt" });
        EXPECT_EQ(run.exit_status, 1) << c.name;
        // The whole of standard error is compared, so no further line may come before or after the
        // message.
        EXPECT_EQ(run.error, "textedit: " + want + "; it is left as it was\n") << c.name;
        // The editor is back at its menu after the failure and the keys end there, hence status 2
        // and not 1.
        run = folder.run(edit_662('Z') + "0");
        EXPECT_EQ(run.exit_status, 2) << c.name;
        EXPECT_EQ(message_rows(run.screen, 18), "C" + want.substr(1) + ". Press a key.") << c.name;
        EXPECT_EQ(folder_contents(folder.directory.path()), before) << c.name;
    }
}

// One dictionary file is missing and the other is a folder, which gives two different reasons from
// the system. The editor, the export and the import must give the same line.
TEST(TextEditFiles, WithoutADictionarySaysOnStandardErrorWhereItLookedAndWhy)
{
    struct Case {
        const char* file;
        const char* want_why;
    };
    const Case cases[] = {
        { "TXTTOK.DAT", "No such file or directory" },
        { "TXTWRD.DAT", "Is a directory" },
    };
    for (const Case& c : cases) {
        Folder folder;
        fs::remove(folder / c.file);
        if (c.file == "TXTWRD.DAT"s)
            fs::create_directory(folder / c.file);
        const std::string want = "textedit: cannot read "s + c.file + " in "
            + folder_name(folder.directory) + ": " + c.want_why
            + "; run textedit in the game's folder\n";
        // The screen keeps the DOS program's words.
        ProgramRun run = folder.run("0");
        EXPECT_EQ(run.exit_status, 1);
        // The screen is compared whole: the program ends before it draws anything else.
        EXPECT_EQ(run.screen, "Cannot read "s + c.file + "\n");
        EXPECT_EQ(run.error, want);
        for (const char* option : { "--export", "--import" }) {
            run = run_program(TEXTEDIT, folder.directory.path(), "", { option, "-" });
            EXPECT_EQ(run.exit_status, 1) << option;
            EXPECT_EQ(run.error, want) << option;
        }
    }
}

// The save is made to fail by a read-only file or a read-only folder. A first run stops after the
// first leave to read the notice; a second run goes through the same keys and leaves again. The
// recovery file goes to the game folder if it can be written there, and to the home folder if not.
TEST(TextEditFiles, TheLeaveAfterAFailedSaveKeepsTheTextsInARecoveryFile)
{
    struct Case {
        const char* name;
        bool read_only_folder; // otherwise XTRATEXT.DAT alone is read-only
        std::string edit;
        std::string second_leave;
        bool home_has_recovery_file;
        const char* want_file; // nullptr: nothing is written; "~/..." in the home folder
        std::string want_notice;
    };
    const Case cases[] = {
        { "a read-only XTRATEXT.DAT", false, edit_662('Z'), "0", false, "XTRATEXT.SAV",
            NOT_SAVED_NOTICE },
        { "a read-only folder, Escape", true, edit_662('Z'), "\x1b", false, "~/XTRATEXT.SAV",
            NOT_SAVED_NOTICE },
        { "a read-only folder, XTRATEXT.SAV in the home folder", true, edit_662('Z'), "0", true,
            "~/XTRATEXT.SA1", NOT_SAVED_NOTICE },
        { "nothing edited", true, "", "0", false, nullptr, NOTHING_CHANGED_NOTICE },
    };
    const std::optional<ProgramUser> user = unprivileged_user();
    for (const Case& c : cases) {
        if (c.read_only_folder && !user)
            continue;
        Folder folder;
        ScratchHome home;
        write_file(folder / "XTRATEXT.DAT", MINE);
        if (c.home_has_recovery_file)
            write_file(home.directory / "XTRATEXT.SAV", "older"s);
        const ProgramUser* as = nullptr;
        if (c.read_only_folder) {
            // The folders are given away before they are made read-only, so the bits for the owner
            // bind the user who runs the editor. Read and execute let it list and enter a folder
            // but create nothing there, not even a temporary file.
            give_to(folder.directory.path(), *user);
            give_to(home.directory.path(), *user);
            fs::permissions(folder.directory.path(), fs::perms::owner_read | fs::perms::owner_exec);
            as = &*user;
        } else {
            fs::permissions(folder / "XTRATEXT.DAT", fs::perms::owner_read);
        }
        // Both snapshots come after all preparations; a later one of the loop's own files would
        // count as a change.
        const std::string folder_before = folder_contents(folder.directory.path());
        const std::string home_before = folder_contents(home.directory.path());

        // The first leave says why and brings the menu back, which says what the next does.
        ProgramRun run = folder.run(c.edit + "0k", as);
        EXPECT_EQ(run.exit_status, 2) << c.name;
        EXPECT_EQ(screen_row(run.screen, 20), centred(c.want_notice)) << c.name;

        // A new run from the start, not a continuation. It still expects the first free recovery
        // name, so the run before must not have written a recovery file.
        run = folder.run(c.edit + "0k" + c.second_leave, as);
        EXPECT_EQ(run.exit_status, 1) << c.name;
        EXPECT_EQ(screen_row(run.screen, 18),
            "Cannot write XTRATEXT.DAT in " + folder_name(folder.directory)
                + ": Permission denied.")
            << c.name;
        EXPECT_EQ(read_file(folder / "XTRATEXT.DAT"), MINE) << c.name;
        if (c.want_file == nullptr) {
            EXPECT_EQ(screen_row(run.screen, 19), "No text was changed, so none is lost.");
            EXPECT_EQ(folder_contents(folder.directory.path()), folder_before) << c.name;
            EXPECT_EQ(folder_contents(home.directory.path()), home_before) << c.name;
            continue;
        }
        const bool in_home = c.want_file[0] == '~';
        // Adding 2 to the pointer steps over "~/".
        const fs::path file = in_home ? home.directory / (c.want_file + 2) : folder / c.want_file;
        // The whole file is compared: it holds the text of 662 from XTRATEXT.DAT with the edit in
        // it, and nothing more.
        EXPECT_EQ(read_file(file), ZINE) << c.name;
        // A file in the game folder is named by its bare name, one in the home folder by its full
        // path, so that the command on the next row works from the game folder.
        EXPECT_EQ(screen_row(run.screen, 19),
            "Your texts are in " + (in_home ? file.string() : std::string(c.want_file)) + ".")
            << c.name;
        EXPECT_EQ(screen_row(run.screen, 20),
            "To take them back: textedit --import "
                + (in_home ? file.string() : std::string(c.want_file)))
            << c.name;
        if (c.home_has_recovery_file) {
            EXPECT_EQ(read_file(home.directory / "XTRATEXT.SAV"), "older");
        }
        // Where the recovery file went to the home folder, the game folder must be untouched. In
        // the other case it has gained that file.
        if (in_home) {
            EXPECT_EQ(folder_contents(folder.directory.path()), folder_before) << c.name;
        }
    }
    if (!user)
        GTEST_SKIP() << "no unprivileged user may run the programs: the read-only folders were "
                        "not tried";
}

// Three runs per case, each with more keys than the last: up to the message, back to the menu, and
// out. Each starts anew, which works because none of them can write anything.
TEST(TextEditFiles, WithNowhereToKeepTheTextsTheNextLeaveEndsWithoutThem)
{
    struct Case {
        const char* name;
        bool unreadable; // XTRATEXT.DAT is a folder; otherwise it is read-only and the save fails
        bool read_only_folders; // the game's folder and the home folder; otherwise names taken
        bool home_missing;
    };
    const Case cases[] = {
        { "every name taken in both folders", false, false, false },
        { "an unreadable XTRATEXT.DAT, and HOME names no folder", true, false, true },
        { "read-only folders", false, true, false },
    };
    const std::optional<ProgramUser> user = unprivileged_user();
    for (const Case& c : cases) {
        if (c.read_only_folders && !user)
            continue;
        Folder folder;
        ScratchHome home;
        // The folder "none" is not created, so HOME then names a place that does not exist.
        const std::string home_folder
            = c.home_missing ? (home.directory / "none").string() : home.directory.path().string();
        // Takes the place of the value that ScratchHome set; its destructor still puts back the
        // one from before.
        set_environment("HOME", home_folder.c_str());
        const ProgramUser* as = nullptr;
        if (c.unreadable) {
            fs::create_directory(folder / "XTRATEXT.DAT");
        } else {
            write_file(folder / "XTRATEXT.DAT", MINE);
            fs::permissions(folder / "XTRATEXT.DAT", fs::perms::owner_read);
        }
        if (c.read_only_folders) {
            for (const ScratchDirectory* each : { &folder.directory, &home.directory }) {
                give_to(each->path(), *user);
                fs::permissions(each->path(), fs::perms::owner_read | fs::perms::owner_exec);
            }
            as = &*user;
        } else {
            // In the case of the missing home the names are taken in the scratch home all the
            // same, but HOME points past it and the reason is the missing folder.
            take_recovery_names(folder.directory.path());
            take_recovery_names(home.directory.path());
        }
        const std::string folder_before = folder_contents(folder.directory.path());
        const std::string home_before = folder_contents(home.directory.path());
        const char* why_home = c.home_missing ? "No such file or directory"
            : c.read_only_folders             ? "Permission denied"
                                              : ALL_TAKEN.c_str();
        // Both folders are cut to 30 characters here, whereas the message about XTRATEXT.DAT names
        // its folder in full. The home folder appears as HOME gives it, without links resolved.
        const std::string why = "Cannot write a recovery file in "
            + shown_folder(folder_name(folder.directory)) + ": "
            + (c.read_only_folders ? "Permission denied" : ALL_TAKEN) + ", nor in "
            + shown_folder(home_folder) + ": " + why_home + ".";
        const std::string not_saved = c.unreadable ? ""
                                                   : "Cannot write XTRATEXT.DAT in "
                + folder_name(folder.directory) + ": Permission denied. ";
        // An unreadable XTRATEXT.DAT is not saved to at all, so the first 0 goes straight to the
        // recovery file. Otherwise the first 0 fails at the save, k brings the menu back, and the
        // second 0 tries the recovery file.
        const std::string leaves = c.unreadable ? edit_662('Z') + "0" : edit_662('Z') + "0k0";

        ProgramRun run = folder.run(leaves, as);
        EXPECT_EQ(run.exit_status, 2) << c.name;
        EXPECT_EQ(rows_from(run.screen, 18), not_saved + why + " Press a key.") << c.name;

        run = folder.run(leaves + "k", as);
        EXPECT_EQ(run.exit_status, 2) << c.name;
        // Row 20 is taken by the notice of the unreadable file and row 21 by its reason, which
        // pushes this one to row 22.
        EXPECT_EQ(screen_row(run.screen, c.unreadable ? 22 : 20), centred(NO_RECOVERY_NOTICE))
            << c.name;

        run = folder.run(leaves + "k0", as);
        EXPECT_EQ(run.exit_status, 1) << c.name;
        // The same message as before, but with the loss stated where the wait for a key stood.
        EXPECT_EQ(rows_from(run.screen, 18), not_saved + why + " Your edits of this run are lost.")
            << c.name;
        // Three runs have tried to write by now, and neither folder may show it, not even by a
        // leftover temporary file.
        EXPECT_EQ(folder_contents(folder.directory.path()), folder_before) << c.name;
        EXPECT_EQ(folder_contents(home.directory.path()), home_before) << c.name;
    }
    if (!user)
        GTEST_SKIP() << "no unprivileged user may run the programs: the read-only folders were "
                        "not tried";
}
