/*
 * Checks how the extra text store reads, merges and writes its file, and how it protects data when
 * something goes wrong. A record is a 16-bit little-endian number, a 16-bit length that counts the
 * text's zero, and the text; number 0 ends the file. Load fills slots by number, sets aside
 * records of numbers outside the catalogue and notes the state of the file. Save depends on those
 * notes to write, to keep a backup first or to stop. Recovery files and OpenText cover edits that
 * are not saved yet.
 */
#include "extra_text_store.h"
#include "extra_text_store_fixtures.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

using namespace std::string_literals;
namespace fs = std::filesystem;

using namespace extra_text_store_fixtures;

TEST(ExtraTextStoreSave, WritesFilledSlotsInSlotOrderAndTheEndMarker)
{
    StoreFixture fixture;
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(read_file(fixture.path), "\0\0"s);

    // The texts go in against slot order, and the file has to follow the slots. 662 is 0x0296,
    // hence the bytes 96 02, and its length 6 is five letters and the zero. The empty text still
    // gets a record, of length 1.
    fixture.store.put_text(21, "Hello");
    fixture.store.put_text(0, "");
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(read_file(fixture.path),
        "\x56\x00\x01\x00\x00"
        "\x96\x02\x06\x00Hello\x00"
        "\x00\x00"s);
}

TEST(ExtraTextStoreLoad, ReadsBackWhatSaveWrote)
{
    StoreFixture fixture;
    fixture.store.put_text(6, "<pwp> scores on the power play");
    fixture.store.put_text(37, "");
    fixture.store.put_text(49, "\xAE draw \xAF");
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    const std::string written = read_file(fixture.path);

    ExtraTextStore reloaded(fixture.path.c_str());
    ASSERT_EQ(reloaded.load(), LoadResult::done);
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        EXPECT_EQ(text_or_none(reloaded, slot), text_or_none(fixture.store, slot)) << slot;
    // A second save from the loaded texts has to give the same bytes, or a file would drift with
    // each load and save.
    ASSERT_EQ(reloaded.save(), SaveResult::done);
    EXPECT_EQ(read_file(fixture.path), written);
}

TEST(ExtraTextStoreLoad, ReadsRecordsAsTheGameAndTheEditorLeaveThem)
{
    struct Case {
        const char* name;
        std::string file;
        LoadResult want_result;
        int slot;
        std::string want_text;
    };
    // 0x56 is 86 in slot 0, 0x57 is 87 in slot 14, 0x03c4 is 964 in slots 6 and 10, and 1 is in no
    // slot. The length decides where the next record starts, even when the text has no zero. A
    // missing end marker is no damage, but an end inside a record is, and the text read up to
    // there is kept: length 10 with three bytes left gives "abc".
    const Case cases[] = {
        { "second record of a number wins", "\x56\0\2\0a\0\x56\0\2\0b\0\0\0"s, LoadResult::done, 0,
            "b" },
        { "964 fills the first of its slots", "\xc4\x03\2\0x\0\0\0"s, LoadResult::done, 6, "x" },
        { "964 never fills the second", "\xc4\x03\2\0x\0\0\0"s, LoadResult::done, 10, "(none)" },
        { "a zero number ends the file", "\0\0\x56\0\2\0a\0"s, LoadResult::done, 0, "(none)" },
        { "an empty text is a text", "\x56\0\1\0\0\0\0"s, LoadResult::done, 0, "" },
        { "records before an unknown number stay", "\x56\0\2\0a\0\x01\0\2\0b\0\x57\0\2\0c\0"s,
            LoadResult::done, 0, "a" },
        { "records after an unknown number are read", "\x56\0\2\0a\0\x01\0\2\0b\0\x57\0\2\0c\0"s,
            LoadResult::done, 14, "c" },
        { "a file without end marker", "\x56\0\2\0a\0"s, LoadResult::done, 0, "a" },
        { "a text cut short by the end", "\x56\0\x0a\0abc"s, LoadResult::damaged, 0, "abc" },
        { "a text without its zero", "\x56\0\3\0abc\x57\0\2\0d\0\0\0"s, LoadResult::done, 0,
            "abc" },
        { "a length of 0", "\x56\0\0\0\x57\0\2\0d\0\0\0"s, LoadResult::done, 0, "" },
        { "a number without its length", "\x56\0\2\0a\0\x57\0"s, LoadResult::damaged, 14,
            "(none)" },
        { "half a number", "\x56\0\2\0a\0\x57"s, LoadResult::damaged, 0, "a" },
        { "a zero inside a text ends it", "\x56\0\4\0a\0b\0\0\0"s, LoadResult::done, 0, "a" },
    };
    for (const Case& c : cases) {
        StoreFixture fixture;
        write_file(fixture.path, c.file);
        EXPECT_EQ(fixture.store.load(), c.want_result) << c.name;
        EXPECT_EQ(text_or_none(fixture.store, c.slot), c.want_text) << c.name;
    }
}

// Load does not clear the slots first: slot 1 survives both the missing file and the later load
// that fills slot 0 beside it.
TEST(ExtraTextStoreLoad, AddsToTheSlotsAndKeepsThemWhenTheFileIsMissing)
{
    StoreFixture fixture;
    fixture.store.put_text(1, "kept");
    EXPECT_EQ(fixture.store.load(), LoadResult::cannot_open);
    write_file(fixture.path, "\x56\0\2\0a\0\0\0"s);
    EXPECT_EQ(fixture.store.load(), LoadResult::done);
    EXPECT_EQ(text_or_none(fixture.store, 0), "a");
    EXPECT_EQ(text_or_none(fixture.store, 1), "kept");
}

TEST(ExtraTextStoreSave, ReplacesALowerCaseFileUnderItsOwnName)
{
    StoreFixture fixture;
    // The store was given the upper-case path, so it has to find the file in whatever case it has.
    // A save to the path as given would leave two files where case matters.
    write_file(fixture.directory / "xtratext.dat", "\x56\0\2\0a\0\0\0"s);
    ASSERT_EQ(fixture.store.load(), LoadResult::done);
    EXPECT_EQ(text_or_none(fixture.store, 0), "a");
    fixture.store.put_text(0, "b");
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(directory_names(fixture.directory), std::vector<std::string> { "xtratext.dat" });
    EXPECT_EQ(read_file(fixture.directory / "xtratext.dat"), "\x56\0\2\0b\0\0\0"s);
}

TEST(ExtraTextStoreSave, FailsWithoutTouchingWhatStandsUnderTheName)
{
    StoreFixture fixture;
    fs::create_directory(fixture.path);
    // The file inside keeps the folder from being replaced by a rename and shows whether anything
    // was removed. No load came before, so the save itself has to fail.
    write_file(fs::path(fixture.path) / "inside", "old");
    fixture.store.put_text(0, "a");
    EXPECT_EQ(fixture.store.save(), SaveResult::failed);
    EXPECT_EQ(directory_names(fixture.directory), std::vector<std::string> { "XTRATEXT.DAT" });
    EXPECT_EQ(read_file(fs::path(fixture.path) / "inside"), "old");
}

// A file without a write bit is kept as it is by whoever runs the editor, root included.
TEST(ExtraTextStoreSave, LeavesAReadOnlyFileAsItIs)
{
    StoreFixture fixture;
    write_file(fixture.path, "\0\0"s);
    ASSERT_EQ(fixture.store.load(), LoadResult::done);
    // On POSIX a rename over a file asks for write permission on the folder, not on the file, so
    // the save has to look at the file's own write bits.
    fs::permissions(fixture.path, fs::perms::owner_read | fs::perms::group_read);
    fixture.store.put_text(0, "a");
    EXPECT_EQ(fixture.store.save(), SaveResult::failed);
    EXPECT_EQ(read_file(fixture.path), "\0\0"s);
    EXPECT_EQ(directory_names(fixture.directory), std::vector<std::string> { "XTRATEXT.DAT" });
}

TEST(ExtraTextStoreSave, KeepsRecordsOfUnknownNumbersByteForByteAfterTheKnownOnes)
{
    StoreFixture fixture;
    // 86 twice (the later text wins), then 87; between them numbers of no catalogue entry, one of
    // them twice and one with a text that has no zero.
    const std::string file = "\x56\0\2\0a\0"
                             "\x01\0\3\0bb\0"
                             "\x57\0\2\0c\0"
                             "\xff\x7f\2\0xy"
                             "\x01\0\3\0bb\0"
                             "\x56\0\6\0later\0"
                             "\0\0"s;
    write_file(fixture.path, file);
    ASSERT_EQ(fixture.store.load(), LoadResult::done);
    // A load is no edit, even though the save will put the records in another order.
    EXPECT_FALSE(fixture.store.has_unsaved_edits());
    // The slots come first, so the later text of 86 is written once at the front, then 87. The
    // records of 1, 32767 and 1 again follow in file order, the duplicate included, and the text
    // without a zero is not given one.
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(read_file(fixture.path),
        "\x56\0\6\0later\0"
        "\x57\0\2\0c\0"
        "\x01\0\3\0bb\0"
        "\xff\x7f\2\0xy"
        "\x01\0\3\0bb\0"
        "\0\0"s);
}

TEST(ExtraTextStoreSave, KeepsADamagedFileAsTheBackupAtTheFirstSave)
{
    StoreFixture fixture;
    const fs::path backup = fixture.directory / "XTRATEXT.BAK";
    // The second record is cut short by the end of the file.
    const std::string damaged = "\x56\0\2\0a\0\x01\0\x09\0rest"s;
    // The cut record claims 9 bytes and has 4. Save leaves it out of the new file, so the backup
    // is the one place where its bytes remain.
    write_file(fixture.path, damaged);
    ASSERT_EQ(fixture.store.load(), LoadResult::damaged);
    EXPECT_TRUE(fixture.store.backup_due());
    EXPECT_EQ(fixture.store.next_backup(), backup.string());
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(fixture.store.backup(), backup.string());
    EXPECT_EQ(read_file(backup), damaged);
    EXPECT_EQ(read_file(fixture.path), "\x56\0\2\0a\0\0\0"s);
    // The file is whole now: a later save keeps no backup of it.
    EXPECT_FALSE(fixture.store.backup_due());
    // Different content under the backup's name shows whether the second save writes there.
    write_file(backup, "the user's"s);
    fixture.store.put_text(0, "b");
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(fixture.store.backup(), "");
    EXPECT_EQ(read_file(backup), "the user's");
}

TEST(ExtraTextStoreSave, NeverKeepsABackupOverAnOlderOne)
{
    const std::string damaged = "\x56\0\2\0a\0\x01\0\x09\0rest"s;
    // These ten names are tried in order. With older at 3, the first three are taken and the copy
    // goes to XTRATEXT.BK3; at 10 none is left.
    const char* const backups[]
        = { "XTRATEXT.BAK", "XTRATEXT.BK1", "XTRATEXT.BK2", "XTRATEXT.BK3", "XTRATEXT.BK4",
              "XTRATEXT.BK5", "XTRATEXT.BK6", "XTRATEXT.BK7", "XTRATEXT.BK8", "XTRATEXT.BK9" };
    // The backups already there, as the names of older ones.
    for (std::size_t older = 0; older <= std::size(backups); ++older) {
        StoreFixture fixture;
        write_file(fixture.path, damaged);
        ASSERT_EQ(fixture.store.load(), LoadResult::damaged);
        fixture.store.put_text(0, "b");
        for (std::size_t i = 0; i < older; ++i)
            write_file(fixture.directory / backups[i], "older " + std::to_string(i));
        const SaveResult result = fixture.store.save();
        for (std::size_t i = 0; i < older; ++i)
            EXPECT_EQ(read_file(fixture.directory / backups[i]), "older " + std::to_string(i));
        if (older == std::size(backups)) {
            // Every name is taken: nothing is replaced, and the save says so.
            EXPECT_EQ(fixture.store.next_backup(), "");
            EXPECT_EQ(result, SaveResult::no_backup);
            EXPECT_EQ(fixture.store.backup(), "");
            EXPECT_EQ(fixture.store.failure().fault, FileFault::taken);
            EXPECT_EQ(read_file(fixture.path), damaged);
            EXPECT_EQ(directory_names(fixture.directory).size(), 1 + older);
            continue;
        }
        const fs::path kept = fixture.directory / backups[older];
        EXPECT_EQ(result, SaveResult::done) << older;
        EXPECT_EQ(fixture.store.backup(), kept.string());
        EXPECT_EQ(read_file(kept), damaged) << older;
        EXPECT_EQ(read_file(fixture.path), "\x56\0\2\0b\0\0\0"s);
    }
}

TEST(ExtraTextStoreSave, KeepsTheDamagedFileOnceWhenTheSaveAfterTheBackupFails)
{
    StoreFixture fixture;
    const std::string damaged = "\x56\0\2\0a\0\x01\0\x09\0rest"s;
    write_file(fixture.path, damaged);
    ASSERT_EQ(fixture.store.load(), LoadResult::damaged);
    // Something that is no leftover under the temporary file's name fails the save after the
    // backup is kept.
    const fs::path in_the_way = fixture.directory / "XTRATEXT.DAT.tmp";
    // A folder cannot be written as a file, so the save gets as far as the backup and then stops,
    // naming the folder as the obstacle.
    fs::create_directory(in_the_way);
    EXPECT_EQ(fixture.store.save(), SaveResult::failed);
    EXPECT_EQ(fixture.store.failure().obstacle, in_the_way.string());
    fs::remove(in_the_way);
    // The first attempt has already settled the backup. If this one made another, XTRATEXT.BK1
    // would be in the folder too.
    EXPECT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_EQ(directory_names(fixture.directory),
        (std::vector<std::string> { "XTRATEXT.BAK", "XTRATEXT.DAT" }));
    EXPECT_EQ(read_file(fixture.directory / "XTRATEXT.BAK"), damaged);
}

TEST(ExtraTextStoreSave, DoesNotOverwriteAFileThatAnotherProgramChangedUnlessAsked)
{
    struct Case {
        const char* name;
        bool there_at_load;
        const char* change; // nullptr: removed
    };
    // The rewritten file has 10 bytes against 8, so the change shows in the size even if both
    // writes fall within one tick of the file clock. In the "created" case the load found no file,
    // and that absence is what the save compares with.
    const Case cases[] = {
        { "rewritten", true, "\x57\0\4\0zzz\0\0\0" },
        { "removed", true, nullptr },
        { "created", false, "\x57\0\4\0zzz\0\0\0" },
    };
    for (const Case& c : cases) {
        StoreFixture fixture;
        if (c.there_at_load)
            write_file(fixture.path, "\x56\0\2\0a\0\0\0"s);
        static_cast<void>(fixture.store.load()); // the file may not be there
        // The new content has zeros in it, so its length of 10 is given; without it the string
        // would end after the first byte.
        if (c.change == nullptr)
            fs::remove(fixture.path);
        else
            write_file(fixture.path, std::string(c.change, 10));
        const std::string other = c.change == nullptr ? "" : read_file(fixture.path);
        fixture.store.put_text(1, "mine");
        EXPECT_EQ(fixture.store.save(), SaveResult::changed_elsewhere) << c.name;
        EXPECT_EQ(read_file(fixture.path), other) << c.name;
        EXPECT_EQ(fixture.store.save(true), SaveResult::done) << c.name;
        EXPECT_EQ(text_or_none(fixture.store, 1), "mine") << c.name;
        // Once saved, the file is the store's own again.
        fixture.store.put_text(1, "again");
        EXPECT_EQ(fixture.store.save(), SaveResult::done) << c.name;
    }
}

TEST(ExtraTextStoreRecovery, WritesEverythingToTheFirstFreeRecoveryFile)
{
    StoreFixture fixture;
    write_file(fixture.path, "\x01\0\2\0u\0\0\0"s);
    ASSERT_EQ(fixture.store.load(), LoadResult::done);
    EXPECT_FALSE(fixture.store.has_unsaved_edits());
    fixture.store.put_text(0, "a");
    EXPECT_TRUE(fixture.store.has_unsaved_edits());
    write_file(fixture.directory / "XTRATEXT.SAV", "older"s);
    std::string written;
    // XTRATEXT.SAV is taken, so the next name is used. The recovery file holds the slot texts and
    // the kept record of number 1, as a normal save would, while the main file stays unchanged.
    ASSERT_EQ(fixture.store.save_recovery(written), SaveResult::done);
    EXPECT_EQ(written, (fixture.directory / "XTRATEXT.SA1").string());
    EXPECT_EQ(read_file(fixture.directory / "XTRATEXT.SAV"), "older");
    EXPECT_EQ(read_file(written), "\x56\0\2\0a\0\x01\0\2\0u\0\0\0"s);
    EXPECT_EQ(read_file(fixture.path), "\x01\0\2\0u\0\0\0"s);
}

TEST(ExtraTextStoreRecovery, KeepsTheTextOpenInTheEditorOnceItDiffersFromItsStart)
{
    StoreFixture fixture;
    auto live = std::make_unique<TextBuffer>();
    std::strcpy(live->bytes, "start");
    // OpenText ties the buffer to slot 0 and remembers the text it starts with, so the store
    // notices typing without being told.
    auto open = std::make_unique<OpenText>(fixture.store, 0, *live);
    EXPECT_FALSE(fixture.store.has_unsaved_edits());
    std::strcpy(live->bytes, "typed");
    EXPECT_TRUE(fixture.store.has_unsaved_edits());

    // A stop takes the text as it is; the editor's buffer goes with the editor.
    open.reset();
    // Freed only after open has gone, because the typed text has to be taken over while its buffer
    // still exists.
    live.reset();
    std::string written;
    ASSERT_EQ(fixture.store.save_recovery(written), SaveResult::done);
    EXPECT_EQ(read_file(written), "\x56\0\6\0typed\0\0\0"s);
    // The recovery file got the typed text but the slot did not, since the text was not stored.
    EXPECT_EQ(fixture.store.text(0), nullptr);

    // Once the editor has left, only what it stored counts.
    TextBuffer reopened;
    // This buffer is empty, and storing it gives slot 0 an empty text in place of the typed one
    // kept from before. "later" arrives after open has gone and is not seen, so the file gets a
    // record of length 1.
    open = std::make_unique<OpenText>(fixture.store, 0, reopened);
    open->store_text();
    open.reset();
    std::strcpy(reopened.bytes, "later");
    ASSERT_EQ(fixture.store.save(), SaveResult::done);
    EXPECT_FALSE(fixture.store.has_unsaved_edits());
    EXPECT_EQ(read_file(fixture.path), "\x56\0\1\0\0\0\0"s);
}
