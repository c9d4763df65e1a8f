// Telling a whole file of XTRATEXT.DAT's form from any other bytes, and the menu's line that names
// the recovery files found at start.
#include "catalogue.h"
#include "extra_text_store.h"
#include "recovery_files.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

TEST(ReadStoreRecords, TakesOnlyRecordsEndedByTheMarkerWithNothingAfter)
{
    struct Case {
        std::string bytes;
        bool whole;
    };
    const Case cases[] = {
        { "\0\0"s, true },
        // 86 "ab", 3000 "x" (no item has it), the end marker.
        { "\x56\0\x03\0ab\0\xB8\x0B\x02\0x\0\0\0"s, true },
        { "\x56\0\x03\0ab\0"s, false }, // no end marker
        { "\x56\0\x03\0ab\0\0\0\0"s, false }, // a byte after it
        { "\x56\0\x09\0ab\0\0\0"s, false }, // the length runs past the end
        { "\x56\0\x03"s, false },
        { "\x56"s, false },
        { ""s, false },
        { "86 \"ab\"\n"s, false },
    };
    for (const Case& c : cases) {
        StoreRecords records;
        EXPECT_EQ(read_store_records(c.bytes, records), c.whole) << testing::PrintToString(c.bytes);
    }
    StoreRecords records;
    ASSERT_TRUE(read_store_records("\x56\0\x03\0ab\0\xB8\x0B\x02\0x\0\0\0"s, records));
    EXPECT_EQ(records.texts[find_text_item(86)], "ab");
    EXPECT_EQ(records.unknown_records, std::vector<std::string> { "\xB8\x0B\x02\0x\0"s });
}

TEST(ImportForm, TellsAStoreFromAnyTextFile)
{
    StoreRecords records;
    EXPECT_EQ(import_form("\x56\0\x03\0ab\0\0\0"s, records), ImportForm::store);
    EXPECT_EQ(records.texts[find_text_item(86)], "ab");
    // The mark of an export makes it text, whatever follows.
    EXPECT_EQ(import_form("# The texts of textedit.\n\0\0"s, records), ImportForm::text);
    EXPECT_EQ(import_form("86 \"ab\"\n"s, records), ImportForm::text);
    EXPECT_EQ(import_form("\x56\0\x03\0ab\0"s, records), ImportForm::text);
}

TEST(RecoveryNotice, NamesTheFirstFileAndHowManyMoreWithinTheWidth)
{
    const std::string home = "/home/" + std::string(10, 'h') + "/XTRATEXT.SAV";
    struct Case {
        std::vector<std::string> files;
        std::string want;
    };
    const Case cases[] = {
        { {}, "" },
        { { "XTRATEXT.SAV" }, "Earlier texts are in XTRATEXT.SAV: textedit --import XTRATEXT.SAV" },
        { { "xtratext.sa1", "XTRATEXT.SA2", "/home/u/XTRATEXT.SAV" },
            "Earlier texts are in xtratext.sa1 and 2 more: textedit --import xtratext.sa1" },
        { { "/home/u/XTRATEXT.SAV" }, "Earlier texts: textedit --import /home/u/XTRATEXT.SAV" },
        { { home, "/h/XTRATEXT.SA1" }, "Earlier texts (1 more file): textedit --import " + home },
        // A name that a shell would split, or a control byte that must not reach the terminal.
        { { "/home/a b/XTRATEXT.SAV" },
            "Earlier texts: textedit --import \"/home/a b/XTRATEXT.SAV\"" },
        { { "/home/a\nb/XTRATEXT.SAV" },
            "Earlier texts: textedit --import \"/home/a?b/XTRATEXT.SAV\"" },
        { { "/" + std::string(70, 'h') + "/XTRATEXT.SAV" },
            "Earlier texts are in XTRATEXT.SAV of the home folder: see textedit --import" },
    };
    for (const Case& c : cases) {
        const std::string notice = recovery_notice(c.files, 79);
        EXPECT_EQ(notice, c.want);
        EXPECT_LE(notice.size(), 79u) << notice;
    }
}
