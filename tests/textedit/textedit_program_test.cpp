// Whole sessions of textedit in stream mode, in a folder of the invented sample files.
#include "run_program.h"
#include "samples.h"
#include "textedit_program_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace std::string_literals;
namespace fs = std::filesystem;
using namespace textedit_program_fixtures;

namespace {

// Takes a string_view so that keys such as "\0S"s keep their leading zero byte, which a C string
// would end at.
std::string repeated(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The box is 40 columns wide, 1 + 38 + 1, and stands after 20 blanks, which centres it on 80
// columns. A line character takes several bytes in UTF-8, so repeated builds the edges where
// std::string(38, c) could not.
const std::string MENU_SCREEN = std::string(20, ' ') + "┌" + repeated("─", 38) + "┐\n"
    + std::string(20, ' ') + "│           ZOVA Pro Hockey            │\n" + std::string(20, ' ')
    + "│          Text Editing Menu           │\n" + std::string(20, ' ') + "└" + repeated("─", 38)
    + "┘\n"
      "\n"
    + std::string(19, ' ') + "You May Choose From the Following Options:\n\n\n"
    + std::string(23, ' ') + "1. Goals Scored\n\n" + std::string(23, ' ') + "2. Hits\n\n"
    + std::string(23, ' ') + "3. Fights\n\n" + std::string(23, ' ') + "0. Exit\n\n"
    + std::string(23, ' ') + "Press the letter of your choice:\n";

}

// The last keys are written as two literals because "\00" would be read as one octal escape, a
// single zero byte, instead of a zero byte and the character 0.
TEST(TextEditMenu, ShowsTheMenuAndLeavesOnZeroOrEscape)
{
    GameFolder folder;
    // Other keys, Enter and an extended key only redraw; a scan code of 48 leaves like 0.
    for (const std::string& keys : { "0"s, "\x1b"s, "5a\0H\r0"s,
             "\0"
             "0"s }) {
        // Removes the file of the run before, so that finding one afterwards proves that this run
        // wrote it. With no texts it is two zero bytes, the end mark alone.
        fs::remove(folder.directory / "XTRATEXT.DAT");
        const ProgramRun run = folder.run(keys);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.screen, MENU_SCREEN);
        EXPECT_EQ(run.error, "");
        // Leaving always writes the file, also when nothing was changed.
        EXPECT_EQ(folder.xtratext(), "\0\0"s);
    }
}

// Running out of keys ends the program without saving. Many tests below stop this way on purpose:
// status 2 is then expected, and the screen holds what was shown when the last key had been
// handled.
TEST(TextEditMenu, EndsWithStatusTwoWhenTheKeysRunOut)
{
    GameFolder folder;
    const ProgramRun run = folder.run("x");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.error, "textedit: input ended\n");
    EXPECT_EQ(run.screen, MENU_SCREEN);
    EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT"));
}

TEST(TextEditDictionaries, EndWithTheirMessageAndStatusOneWhenMissingOrTooLarge)
{
    struct Case {
        const char* file;
        std::size_t size; // 0: the file is missing
        const char* want_message; // nullptr: the menu comes up
    };
    // The sizes stand on both sides of each limit: TXTTOK.DAT may have 65,535 bytes and TXTWRD.DAT
    // 32,767, and one byte more is refused.
    const Case cases[] = {
        { "TXTTOK.DAT", 0, "Cannot read TXTTOK.DAT" },
        { "TXTWRD.DAT", 0, "Cannot read TXTWRD.DAT" },
        { "TXTTOK.DAT", 65536, "Text file too large?" },
        { "TXTWRD.DAT", 32768, "Text file too large?" },
        { "TXTTOK.DAT", 65535, nullptr },
        { "TXTWRD.DAT", 32767, nullptr },
    };
    for (const Case& c : cases) {
        // Each case needs a fresh folder, since it removes or overwrites one of the sample files.
        GameFolder folder;
        if (c.size == 0)
            fs::remove(folder.directory / c.file);
        else
            write_file(folder.directory / c.file, std::string(c.size, '\0'));
        const ProgramRun run = folder.run("0");
        if (c.want_message == nullptr) {
            EXPECT_EQ(run.exit_status, 0) << c.file << " " << c.size;
            EXPECT_EQ(run.screen, MENU_SCREEN) << c.file << " " << c.size;
            continue;
        }
        EXPECT_EQ(run.exit_status, 1) << c.want_message;
        // The message replaces the menu on the screen, and the program ends before it can save, so
        // no XTRATEXT.DAT appears.
        EXPECT_EQ(run.screen, std::string(c.want_message) + "\n");
        EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT")) << c.want_message;
    }
}

TEST(TextEditFiles, AreFoundWithoutRegardToCase)
{
    GameFolder folder;
    for (const char* name : { "TXTTOK.DAT", "TXTWRD.DAT", "ACTION.DAT" }) {
        std::string lower = name;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::rename(folder.directory / name, folder.directory / lower);
    }
    // A mixed-case name here, next to the lower-case ones above, shows that the lookup does not
    // just try a second fixed spelling.
    write_file(folder.directory / "Xtratext.Dat", one_record(87, "Top shelf!"));
    const ProgramRun run = folder.run("1");
    EXPECT_EQ(run.exit_status, 2);
    // The list shows 30 characters of a text, so this one ends in the middle of "scores". Row 17
    // shows the text of Xtratext.Dat, which proves that this file was found too.
    EXPECT_EQ(screen_row(run.screen, 3),
        "  86. 1st line of goal scoring                 <pwp> fires it past <dg> and s");
    EXPECT_EQ(screen_row(run.screen, 17), list_row(87, "Other goals", "Top shelf!"));
}

TEST(TextEditSession, StoresAnEditMadeThroughTheChooserAndTheEditor)
{
    GameFolder folder;
    // Hits, item 662, insert mode, "Wow! " before the text, store it, close the list, leave.
    ProgramRun run = folder.run("2662\r\0RWow! \x1b"
                                "0\r0"s);
    ASSERT_EQ(run.exit_status, 0);
    // In the file the number comes first, low byte first: \x96\x02 is 2 * 256 + 150 = 662. The
    // length \x2a is 42, the 41 characters and their closing zero byte. Two more zero bytes end
    // the file.
    const std::string text = "Wow! <dld> lines up <pwp> with a big hit!";
    EXPECT_EQ(folder.xtratext(), "\x96\x02\x2a\0"s + text + "\0\0\0"s);

    // A new run reads the saved file back, so the list proves that the text survives the end of
    // the program.
    run = folder.run("2");
    EXPECT_EQ(screen_row(run.screen, 1), "Choose which text you would like to change:");
    EXPECT_EQ(screen_row(run.screen, 3), list_row(124, "hit", "<pwp> is hammered into the boa"));
    EXPECT_EQ(screen_row(run.screen, 4), list_row(662, "hit", "Wow! <dld> lines up <pwp> with"));
    EXPECT_EQ(screen_row(run.screen, 22), "Enter number, or 0 when done:");

    // The ~ key works in the menu although the menu does not list it. It asks for a number and
    // shows the stored text in coded form.
    run = folder.run("~662\r");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(screen_row(run.screen, 18), "Enter text # to encode:662");
    // \x1 opens and closes each run of plain characters; between the runs stand the tokens, \x16
    // for <dld> and \x2 for <pwp>.
    EXPECT_EQ(screen_row(run.screen, 19),
        "\\x1Wow! \\x1\\x16\\x1 lines up \\x1\\x2\\x1 with a big hit!\\x1");
    EXPECT_EQ(screen_row(run.screen, 20), "Press a key.");
    EXPECT_EQ(folder.xtratext(), "\x96\x02\x2a\0"s + text + "\0\0\0"s);
}

TEST(TextEditSession, EditsTheFirstOf964AndAnyGroupsNumber)
{
    GameFolder folder;
    // 964 in the goal list, then a hit from the goal list, then 1012 typed with a fifth digit.
    ProgramRun run = folder.run("1964\rX\x1b"
                                "662\r\0S\x1b"
                                "-5\r"s);
    EXPECT_EQ(run.exit_status, 2);
    // The goal list starts in row 3 with slot 0, so the two items numbered 964, slots 6 and 10,
    // are in rows 9 and 13. The X replaces the first character in slot 6 alone. The -5 names no
    // item and leaves the list on the screen.
    EXPECT_EQ(screen_row(run.screen, 9),
        list_row(964, "2nd line - power play", "Xotc> cashes in with the man a"));
    EXPECT_EQ(screen_row(run.screen, 13),
        list_row(964, "2nd line goal - power play clutch", "<otc> cashes in with the man a"));

    // The fight list is opened with 3, and 10125 is typed. The number field takes four characters,
    // so the 5 is dropped and item 1012 opens.
    run = folder.run("1964\rX\x1b"
                     "662\r\0S\x1b"
                     "0\r310125\r"s);
    EXPECT_EQ(screen_row(run.screen, 1), "Text item 1012: pwp wins fight line 1");
    EXPECT_EQ(screen_row(run.screen, 3), "<pwp> wins the fight hands down!");

    run = folder.run("1964\rX\x1b"
                     "662\r\0S\x1b"
                     "0\r0"s);
    EXPECT_EQ(run.exit_status, 0);
    // Records follow the order of the slots, not of the numbers, so 964 comes before 662. \xc4\x03
    // is 3 * 256 + 196 = 964, and \x28 is 40, the 39 characters and the zero byte.
    EXPECT_EQ(folder.xtratext(),
        "\xc4\x03\x28\0Xotc> cashes in with the man advantage!\0"
        "\x96\x02\x24\0dld> lines up <pwp> with a big hit!\0\0\0"s);
}

TEST(TextEditEditor, ShowsTheTextAsWrappedLinesAndTheMode)
{
    GameFolder folder;
    // This part is 77 characters long and a row holds 78. The blank after it would still fit, but
    // the next word would not, so the text breaks exactly here.
    const std::string first
        = "Coming out of the corner, " + std::string(20, 'x') + " he dekes once, dekes twice and";
    const std::string second = "lifts a backhand over the glove of <dg>!";
    write_file(folder.directory / "XTRATEXT.DAT", one_record(86, first + " " + second));

    ProgramRun run = folder.run("186\r");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(screen_row(run.screen, 1), "Text item 86: 1st line of goal scoring");
    EXPECT_EQ(screen_row(run.screen, 2), "");
    EXPECT_EQ(screen_row(run.screen, 3), first);
    EXPECT_EQ(screen_row(run.screen, 4), second);
    EXPECT_EQ(screen_row(run.screen, 5), "");
    EXPECT_EQ(screen_row(run.screen, 25), "OVERWRITE   Esc: keep   F2: game's text");

    // Twelve Deletes move the break; forty make the text one line and the second row is wiped.
    run = folder.run("186\r" + repeated("\0S"s, 12) + "\0R"s);
    // After twelve Deletes 65 characters are left of the first part. With the blank and "lifts a"
    // the row has 73; the blank and "backhand" would make 82, so that word starts the next row.
    EXPECT_EQ(screen_row(run.screen, 3), first.substr(12) + " " + second.substr(0, 7));
    EXPECT_EQ(screen_row(run.screen, 4), second.substr(8));
    run = folder.run("186\r" + repeated("\0S"s, 40) + "\0R"s);
    // The whole text has 77 + 1 + 40 = 118 characters. Forty Deletes leave 78, which just fills
    // one row, and the old second row must not remain on the screen.
    EXPECT_EQ(screen_row(run.screen, 3), (first + " " + second).substr(40));
    EXPECT_EQ(screen_row(run.screen, 4), "");
    EXPECT_EQ(screen_row(run.screen, 25), "INSERT      Esc: keep   F2: game's text");

    // F2 brings the game's own text back and keeps the mode.
    run = folder.run("186\r" + repeated("\0S"s, 12) + "\0R\0<"s);
    EXPECT_EQ(screen_row(run.screen, 3), "<pwp> fires it past <dg> and scores!");
    EXPECT_EQ(screen_row(run.screen, 4), "");
    EXPECT_EQ(screen_row(run.screen, 25), "INSERT      Esc: keep   F2: game's text");
}

TEST(TextEditEditor, HomeAndEndMoveToTheEndsOfTheShownLine)
{
    GameFolder folder;
    // At 77 characters this line has room for one more in a row of 78, so the inserted X does not
    // move the break and the next keys still meet the same two lines.
    const std::string first
        = "Coming out of the corner, " + std::string(20, 'x') + " he dekes once, dekes twice and";
    write_file(folder.directory / "XTRATEXT.DAT",
        one_record(86, first + " lifts a backhand over the glove of <dg>!"));
    // End of the first line, insert X; down, End of the last line, add !; Home, overwrite l.
    const ProgramRun run = folder.run("186\r\0O\0RX\0P\0O!\0G\0RL\x1b"
                                      "0\r0"s);
    ASSERT_EQ(run.exit_status, 0);
    // The L replaces the l of "lifts", not the C of "Coming": Home goes to the start of the shown
    // line, not of the text.
    EXPECT_EQ(
        folder.xtratext(), one_record(86, first + "X Lifts a backhand over the glove of <dg>!!"));
}

TEST(TextEditEditor, LeavesTheGameTextClearedOfControlBytesUnstoredAndStoresAnEmptyText)
{
    GameFolder folder;
    // Item 275 holds a tab in a literal run.
    ProgramRun run = folder.run("3275\r\x1b"
                                "0\r1966\r"
        + repeated("\0S"s, 60) + "\x1b" + "0\r0");
    ASSERT_EQ(run.exit_status, 0);
    // Item 275 has no record: the editor's copy without the tab still counts as the game's text.
    // Item 966 has one of length 1, the zero byte alone. Its text has 41 characters, so the sixty
    // Deletes empty it and the surplus ones do nothing.
    EXPECT_EQ(folder.xtratext(), "\xc6\x03\x01\0\0\0\0"s);
}

TEST(TextEditEditor, KeepsLettersFrom128UpThroughOpeningAndEscape)
{
    struct Name {
        const char* number;
        std::string utf8;
        std::string cp437; // as XTRATEXT.DAT holds it
    };
    // The name with \x99 is put together from two strings because a hex escape runs on over every
    // hex digit: in "\x99berg" it would take in the b and the e as well.
    const Name names[] = {
        { "86", "Jääskeläinen", "J\x84\x84skel\x84inen" },
        { "112", "Lundqvist-Öberg", std::string("Lundqvist-\x99") + "berg" },
        { "662", "Müller", "M\x81ller" },
        { "1012", "Kärppä", "K\x84rpp\x84" },
    };
    GameFolder folder;
    std::string texts;
    for (const Name& name : names)
        texts += std::string(name.number) + " \"" + name.utf8 + " scores\"\n";
    // With --import and - the program reads the texts from its input, so they are passed where
    // other runs pass keys.
    ProgramRun run
        = run_program(PROGRAM_DIR "/textedit", folder.directory.path(), texts, { "--import", "-" });
    ASSERT_EQ(run.exit_status, 0) << run.error;
    // The bytes kept here are the measure for the session below, which must write the same file
    // again.
    const std::string imported = folder.xtratext();
    for (const Name& name : names)
        EXPECT_NE(imported.find(name.cp437 + " scores"), std::string::npos) << name.utf8;

    run = folder.run("186\r");
    EXPECT_EQ(screen_row(run.screen, 3), "Jääskeläinen scores");

    // Opening each item and leaving it with Escape changes nothing.
    std::string keys = "1";
    // All four items are opened from the goal list, which accepts numbers of hits and fights too.
    for (const Name& name : names)
        keys += std::string(name.number) + "\r\x1b";
    run = folder.run(keys + "0\r0");
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(folder.xtratext(), imported);
    // The export goes to the program's output and so comes back in run.screen, as UTF-8 again. The
    // newline in front of each number below ties the match to the start of a line.
    run = run_program(PROGRAM_DIR "/textedit", folder.directory.path(), "", { "--export", "-" });
    ASSERT_EQ(run.exit_status, 0) << run.error;
    for (const Name& name : names)
        EXPECT_NE(
            run.screen.find("\n" + std::string(name.number) + " \"" + name.utf8 + " scores\"\n"),
            std::string::npos)
            << name.utf8;
}

TEST(TextEditEditor, CutsALineAtALetterFrom128UpAsAtAnyOtherLetter)
{
    const std::string head
        = "Back to the point, a slap shot through traffic, and it is in! What a goal by";
    struct Case {
        const char* name;
        std::string text; // its 79th character is a-umlaut
        std::string row_3;
        std::string row_4;
    };
    // The head has 76 characters; the blank and K make 78, a full row, and the a-umlaut is the
    // first that does not fit. In the first case the break moves back to the blank, which is shown
    // on neither row. The second text has no blank, so the row is cut after 78 characters.
    const Case cases[] = {
        { "broken at the blank before the word", head + " K\x84rpp\x84!", head, "Kärppä!" },
        { "cut inside the word", std::string(77, 'x') + "K\x84rpp\x84", std::string(77, 'x') + "K",
            "ärppä" },
    };
    for (const Case& c : cases) {
        GameFolder folder;
        write_file(folder.directory / "XTRATEXT.DAT", one_record(86, c.text));
        const ProgramRun run = folder.run("186\r");
        EXPECT_EQ(screen_row(run.screen, 3), c.row_3) << c.name;
        EXPECT_EQ(screen_row(run.screen, 4), c.row_4) << c.name;
    }
}

TEST(TextEditEditor, KeepsTheGuillemetsOfAGameTextThroughAnEdit)
{
    // The game's text of 966 is «The home crowd goes wild for the <htn>!». The list shows the
    // game's text with blanks for « and », and a text of yours as it is.
    const char* label = "2nd line goal - home team clutch";
    GameFolder folder;
    ProgramRun run = folder.run("1");
    // The column holds 30 characters and the last one is a blank here, which is why 29 are
    // expected.
    EXPECT_EQ(screen_row(run.screen, 15), list_row(966, label, " The home crowd goes wild for"));
    // The right arrow, \0M, steps over the « before insert mode is turned on, so the new words go
    // inside the guillemets.
    run = folder.run("1966\r\0M\0ROh! \x1b"s);
    EXPECT_EQ(screen_row(run.screen, 15), list_row(966, label, "«Oh! The home crowd goes wild"));
    run = folder.run("1966\r\0M\0ROh! \x1b"
                     "0\r0"s);
    ASSERT_EQ(run.exit_status, 0);
    // \xAE and \xAF are « and » in code page 437. Both are stored although the list showed blanks
    // for them in the game's text.
    EXPECT_EQ(
        folder.xtratext(), one_record(966, "\xAEOh! The home crowd goes wild for the <htn>!\xAF"));
}

TEST(TextEditEditor, EscapeLeavesTheSlotEmptyWhenTheTextIsTheGamesOwn)
{
    const std::string game = "<dld> lines up <pwp> with a big hit!";
    struct Case {
        const char* name;
        std::string file; // XTRATEXT.DAT before the run; empty: none
        std::string keys; // in the editor of item 662
        std::string want;
    };
    // Escape compares the text with the game's own, not with what was opened. So Z undone by the
    // left arrow, \0K, and a typed < leaves no record, and a stored text equal to the game's loses
    // its record without any edit. \0< is F2, unlike the < typed after \0K.
    const Case cases[] = {
        { "opened and left", "", "", "\0\0"s },
        { "changed and changed back", "", "Z\0K<"s, "\0\0"s },
        { "changed", "", "Z", one_record(662, "Z" + game.substr(1)) },
        { "added to after End", "", "\0O Ouch"s, one_record(662, game + " Ouch") },
        { "F2 after edits", "", "ZZ\0S\0R!\0<"s, "\0\0"s },
        { "F2 on a text of the user's", one_record(662, "Mine"), "\0<"s, "\0\0"s },
        { "a text of the user's kept", one_record(662, "Mine"), "", one_record(662, "Mine") },
        { "a text of the user's equal to the game's", one_record(662, game), "", "\0\0"s },
    };
    for (const Case& c : cases) {
        GameFolder folder;
        if (!c.file.empty())
            write_file(folder.directory / "XTRATEXT.DAT", c.file);
        const ProgramRun run = folder.run("2662\r" + c.keys
            + "\x1b"
              "0\r0");
        EXPECT_EQ(run.exit_status, 0) << c.name;
        EXPECT_EQ(folder.xtratext(), c.want) << c.name;
    }
}

TEST(TextEditCodingView, ShowsTheTokenFormOrThatThereIsNoText)
{
    GameFolder folder;
    // The token is found in upper case too: <OG> becomes \x11. Byte \x85 is shown as \xff85, its
    // value as a signed char widened to 16 bits.
    write_file(folder.directory / "XTRATEXT.DAT", one_record(964, "Save by <OG>!\x85"));
    struct Case {
        std::string keys;
        std::string want_row_19;
    };
    // The prompt takes four characters, and a sign counts as one: +9641 is read as +964, while
    // 96412 becomes 9641, which has no text. Item 86 exists but has no text in XTRATEXT.DAT, so
    // the answer is the same as for a number that names nothing.
    const Case cases[] = {
        { "~964\r", "\\x1Save by \\x1\\x11\\x1!\\xff85\\x1" },
        { "~+9641\r", "\\x1Save by \\x1\\x11\\x1!\\xff85\\x1" },
        { "~96412\r", "No extra text." },
        { "~\r", "No extra text." },
        { "~86\r", "No extra text." },
        { "~abc\r", "No extra text." },
    };
    for (const Case& c : cases) {
        ProgramRun run = folder.run(c.keys);
        EXPECT_EQ(run.exit_status, 2) << c.keys;
        EXPECT_EQ(screen_row(run.screen, 19), c.want_row_19) << c.keys;
        EXPECT_EQ(screen_row(run.screen, 20), "Press a key.") << c.keys;
        // The key after the view brings the menu back.
        run = folder.run(c.keys + "k");
        EXPECT_EQ(run.screen, MENU_SCREEN) << c.keys;
    }
}

TEST(TextEditSave, RewritesAnExistingFileWithTheSameTexts)
{
    GameFolder folder;
    // A record with an empty text is 5 bytes, the header of 4 and the zero byte. Cutting there
    // leaves out the two bytes that end a file, so the record of 66 follows directly.
    const std::string file = one_record(1014, "").substr(0, 5) + one_record(66, "Ouch! <pwp>");
    write_file(folder.directory / "XTRATEXT.DAT", file);
    // Nothing is edited, so the new order of the records comes from loading the texts into their
    // slots and writing them out again. In the expected file 16 is 4 + 11 + 1, the record of 66
    // without the end mark.
    const ProgramRun run = folder.run("0");
    EXPECT_EQ(run.exit_status, 0);
    // Written in slot order: 66 (slot 33) before 1014 (slot 49).
    EXPECT_EQ(
        folder.xtratext(), one_record(66, "Ouch! <pwp>").substr(0, 16) + one_record(1014, ""));
}
