// textedit --export and --import, run in a folder of the invented sample files.
#include "run_program.h"
#include "samples.h"
#include "text_file_program_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace std::string_literals;
namespace fs = std::filesystem;
using namespace text_file_program_fixtures;

namespace {

// Builds one record as XTRATEXT.DAT holds it: the number and the length in two bytes each, low
// byte first, then the text and a zero byte. The length counts that zero, so record(86, "ab") is
// 56 00 03 00 61 62 00, and a text may have at most 65534 bytes.
std::string record(std::int16_t number, const std::string& text)
{
    std::string bytes(4, '\0');
    bytes[0] = static_cast<char>(number & 0xFF);
    bytes[1] = static_cast<char>(number >> 8);
    bytes[2] = static_cast<char>((text.size() + 1) & 0xFF);
    bytes[3] = static_cast<char>((text.size() + 1) >> 8);
    return bytes + text + '\0';
}

// As the editor writes it: the texts in slot order, an empty one among them, then a record of a
// number that no item has, kept as it was found, and the end marker.
const std::string EDITOR_FILE = record(86, "  <pwp> scores \"again\" ") + record(964, "")
    + record(662, "Checked \x82 \xAB") + record(1014, "x") + record(3000, "\x01\x7f unknown")
    + "\0\0"s;

// The line of the text file that gives a text number's item.
std::string item_line(const std::string& file, const std::string& number)
{
    // The line feed before the number and the blank after it keep 86 from matching inside another
    // number or in a comment such as "# 86 ...". A first line is never found, which does no harm
    // as an export opens with a comment.
    const std::size_t start = file.find("\n" + number + " ");
    if (start == std::string::npos)
        return "(missing)";
    return file.substr(start + 1, file.find('\n', start + 1) - start - 1);
}

void replace_line(std::string& file, const std::string& number, const std::string& line)
{
    // The number must have a line of its own in the file, since the result of find is used
    // unchecked. The line feed at the end of the line is kept.
    const std::size_t start = file.find("\n" + number + " ") + 1;
    file.replace(start, file.find('\n', start) - start, line);
}

}

// The round trip covers what could get lost on the way: outer blanks, quotes inside a text, an
// empty text, letters from 128 up and the record 3000 that belongs to no item.
TEST(TextFileRuns, ExportThenImportLeavesXtratextByteForByte)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
    ProgramRun result = folder.run({ "--export", "texts.txt" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen + result.error, "");
    const std::string texts = read_file(folder.directory / "texts.txt");
    // Quotes inside a text are not escaped, and the blanks next to the outer quotes belong to the
    // text.
    EXPECT_EQ(item_line(texts, "86"), "86 \"  <pwp> scores \"again\" \"");
    // An empty text of the user's is not the same as no record: it is written as "" where 112,
    // which has no record, gets the word game.
    EXPECT_EQ(item_line(texts, "964"), "964 \"\"");
    // The bytes \x82 and \xAB come out as the UTF-8 letters é and ½; the import has to turn each
    // back into its single byte.
    EXPECT_EQ(item_line(texts, "662"), "662 \"Checked é ½\"");
    EXPECT_EQ(item_line(texts, "112"), "112 game");
    EXPECT_NE(
        texts.find("# game: \"<pwp> scores on a wrist shot from the slot!\""), std::string::npos);
    // Standard output takes the same text, with - or without a file.
    EXPECT_EQ(folder.run({ "--export" }).screen, texts);
    EXPECT_EQ(folder.run({ "--export", "-" }).screen, texts);

    result = folder.run({ "--import", "texts.txt" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen + result.error, "");
    EXPECT_EQ(folder.xtratext(), EDITOR_FILE);
}

TEST(TextFileRuns, ImportGivesTextsRemovesThoseMarkedGameAndKeepsTheRest)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
    // Starting from a real export leaves the many lines that are not changed here as they were, so
    // the test also shows that importing them again changes nothing.
    std::string texts = folder.run({ "--export" }).screen;
    replace_line(texts, "86", "86 game");
    replace_line(texts, "112", "112 \"Top shelf!\"");
    // CR LF line ends and a byte-order mark, as a Windows editor saves; 1014 left out.
    std::string windows = "\xEF\xBB\xBF";
    // The text is cut before the line of 1014, so that item and whatever follows it have no line
    // at all. Leaving an item out must keep its text; only the word game removes one. The last
    // line kept also has no line end.
    for (const char character : texts.substr(0, texts.find("\n1014 ")))
        windows += character == '\n' ? "\r\n"s : std::string(1, character);
    // The second argument of run() reaches the program as its standard input, which --import -
    // reads.
    const ProgramRun result = folder.run({ "--import", "-" }, windows);
    EXPECT_EQ(result.exit_status, 0) << result.error;
    // The record of 86 is gone and 112 takes its place in slot order, which is not the order of
    // the numbers: 964 comes before 662. 1014 and 3000 are unchanged.
    EXPECT_EQ(folder.xtratext(),
        record(112, "Top shelf!") + record(964, "") + record(662, "Checked \x82 \xAB")
            + record(1014, "x") + record(3000, "\x01\x7f unknown") + "\0\0"s);
}

TEST(TextFileRuns, ImportWithAFaultReportsItsLineAndWritesNothing)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
    write_file(
        folder.directory / "texts.txt", "# mine\n86 \"fine\"\n4242 game\n112 \"tab\there\"\n");
    const ProgramRun result = folder.run({ "--import", "texts.txt" });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.screen, "");
    EXPECT_EQ(result.error,
        "textedit: texts.txt:3: no item has the text number 4242\n"
        "textedit: texts.txt:4: U+0009 is a control character, which a text cannot hold\n"
        "textedit: nothing was written to XTRATEXT.DAT\n");
    EXPECT_EQ(folder.xtratext(), EDITOR_FILE);
    EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT.tmp"));
}

TEST(TextFileRuns, ImportOfAFileInXtratextsFormReplacesItsTextsAndKeepsTheRest)
{
    // A recovery file: a new text, one changed, a record of an unknown number changed and another
    // that XTRATEXT.DAT lacks.
    const std::string recovery = record(112, "Top shelf!") + record(662, "Hit hard")
        + record(3000, "newer") + record(4000, "added") + "\0\0"s;
    // Standard input has no name to go by, so the form has to be recognised from the bytes.
    for (const char* input : { "XTRATEXT.SAV", "-" }) {
        GameFolder folder;
        write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
        write_file(folder.directory / "XTRATEXT.SAV", recovery);
        const ProgramRun result = folder.run({ "--import", input }, input == "-"s ? recovery : "");
        EXPECT_EQ(result.exit_status, 0) << input;
        EXPECT_EQ(result.screen + result.error, "") << input;
        // Each record of the recovery file wins over the one with its number; 86, 964 and 1014 are
        // not in it and stay. This differs from a text file only in form: leaving a number out
        // removes nothing. Items come in slot order, then 3000 in its old place with the newer
        // bytes, then 4000.
        EXPECT_EQ(folder.xtratext(),
            record(86, "  <pwp> scores \"again\" ") + record(112, "Top shelf!") + record(964, "")
                + record(662, "Hit hard") + record(1014, "x") + record(3000, "newer")
                + record(4000, "added") + "\0\0"s)
            << input;
    }
}

TEST(TextFileRuns, ImportRefusesAFileOfXtratextsFormThatIsNotWhole)
{
    // Holds no line feed, so the bytes count as a single line with a single fault. The length
    // field is 11 here; a text of nine characters would put 10, a line feed, there and change the
    // messages.
    const std::string texts = record(112, "Top shelf!");
    const std::string cases[] = {
        texts, // no end marker
        texts + "\0\0x"s, // a byte after it
        texts + "\x56\0\x09\0ab"s, // a record cut short
    };
    for (const std::string& bytes : cases) {
        GameFolder folder;
        write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
        write_file(folder.directory / "recovery.sav", bytes);
        const ProgramRun result = folder.run({ "--import", "recovery.sav" });
        EXPECT_EQ(result.exit_status, 1);
        // Bytes that are no whole store are read as a text file, which fails too. The second
        // message then says why the other form did not fit either.
        EXPECT_EQ(result.error,
            "textedit: recovery.sav:1: expected a comment, or a text number followed by game or by "
            "a text in double quotes\n"
            "textedit: recovery.sav is no whole file of XTRATEXT.DAT's form either: its records do "
            "not end in the end marker with nothing after it\n"
            "textedit: nothing was written to XTRATEXT.DAT\n");
        EXPECT_EQ(folder.xtratext(), EDITOR_FILE);
    }
}

TEST(TextFileRuns, ImportEndsWithStatusOneWhenTheSaveFails)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
    write_file(folder.directory / "texts.txt", "86 \"new\"\n");
    // Reading stays allowed, so the run gets as far as the save and fails only there.
    fs::permissions(folder.directory / "XTRATEXT.DAT", fs::perms::owner_read);
    const ProgramRun result = folder.run({ "--import", "texts.txt" });
    EXPECT_EQ(result.exit_status, 1);
    // The folder and the system's reason, whose words differ by system, come between.
    EXPECT_EQ(result.error.rfind("textedit: cannot write XTRATEXT.DAT in ", 0), 0u) << result.error;
    const std::string ending = "; it is left as it was\n";
    // The sizes are unsigned: if the message were shorter than the ending, the subtraction below
    // would wrap round.
    ASSERT_GT(result.error.size(), ending.size());
    EXPECT_EQ(result.error.substr(result.error.size() - ending.size()), ending);
    EXPECT_EQ(folder.xtratext(), EDITOR_FILE);
}

TEST(TextFileRuns, BothNeedTheDictionaries)
{
    GameFolder folder;
    // The texts file below is a good one, so the missing dictionary is the only reason for the
    // import to fail.
    fs::remove(folder.directory / "TXTWRD.DAT");
    write_file(folder.directory / "texts.txt", "86 \"new\"\n");
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "--export" }, { "--import", "texts.txt" } }) {
        const ProgramRun result = folder.run(arguments);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.screen, "");
        EXPECT_NE(result.error.find("TXTWRD.DAT"), std::string::npos) << result.error;
    }
    EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT"));
}

TEST(TextFileRuns, ExportNeverWritesAFileOfTheGameOrOfThePrograms)
{
    GameFolder folder;
    write_file(folder.directory / "xtratext.dat", EDITOR_FILE);
    fs::create_directory(folder.directory / "sub");
    // Taken once the test's own files are in place, so each difference found later comes from the
    // program.
    const std::string before = folder_contents(folder.directory.path());
    // Present or not, in any case and any folder.
    for (const char* name :
        { "xtratext.dat", "XTRATEXT.DAT", "ACTION.DAT", "league.dat", "TXTTOK.DAT", "TxtWrd.Dat",
            "XTRATEXT.SAV", "xtratext.sa7", "XTRATEXT.BAK", "XTRATEXT.bk9", "XTRATEXT.DAT.tmp",
            "GAMEFILE.DAT", "sub/team.dat", "sub/TEAMV3.DAT", "./sub/../XTRATEXT.SA1" }) {
        // The last part of the path decides, whatever its case or folder: ./sub/../XTRATEXT.SA1
        // counts as XTRATEXT.SA1. Recovery files, backups and the temporary file of a save are
        // refused like the game's own files.
        const ProgramRun result = folder.run({ "--export", name });
        EXPECT_EQ(result.exit_status, 1) << name;
        EXPECT_EQ(result.screen, "");
        EXPECT_NE(result.error.find(" is the name of a game file\n"), std::string::npos)
            << result.error;
    }
    // The loop checks only how the message ends. This run pins the whole of it: the path as typed,
    // then the bare name.
    EXPECT_EQ(folder.run({ "--export", "sub/TEAMV3.DAT" }).error,
        "textedit: sub/TEAMV3.DAT is not written: TEAMV3.DAT is the name of a game file\n");
    EXPECT_EQ(folder_contents(folder.directory.path()), before);
    EXPECT_TRUE(fs::is_empty(folder.directory / "sub"));
}

TEST(TextFileRuns, ExportWritesOverOnlyAnEmptyFileOrAnEarlierExport)
{
    GameFolder folder;
    const std::string texts = folder.run({ "--export" }).screen;
    struct Case {
        std::string old;
        bool written;
    };
    // What counts is the start of the first line: after an optional byte-order mark, exactly "#
    // The texts of textedit." followed by a blank or a line end. An x after it, another case or a
    // line before it makes the file the user's own.
    const Case cases[] = {
        { "", true },
        { "# The texts of textedit.\n86 \"old\"\n", true },
        { "\xEF\xBB\xBF# The texts of textedit.\r\n", true },
        { "# The texts of textedit. NUMBER \"TEXT\" gives an item your own text\n", true }, // 1.0
        { "# The texts of textedit.x\n", false },
        { "# the texts of textedit.\n", false },
        { "notes\n# The texts of textedit.\n", false },
        { "\x01\x02", false },
    };
    for (const Case& c : cases) {
        write_file(folder.directory / "texts.txt", c.old);
        const ProgramRun result = folder.run({ "--export", "texts.txt" });
        EXPECT_EQ(result.exit_status, c.written ? 0 : 1) << c.old;
        EXPECT_EQ(result.error,
            c.written ? ""
                      : "textedit: texts.txt is not written: it is neither empty nor an export of "
                        "textedit (--export - > texts.txt writes anyway)\n");
        // A refusal must leave the old bytes, and an accepted run must replace them wholly with
        // what standard output gave.
        EXPECT_EQ(read_file(folder.directory / "texts.txt"), c.written ? texts : c.old);
    }
    // Under the name that the new file is written to first, a file of the user's is kept too.
    write_file(folder.directory / "new.txt.tmp", "mine");
    const ProgramRun result = folder.run({ "--export", "new.txt" });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.error,
        "textedit: new.txt is not written: new.txt.tmp, which the export is written to first, is "
        "in its way\n");
    EXPECT_FALSE(fs::exists(folder.directory / "new.txt"));
    EXPECT_EQ(read_file(folder.directory / "new.txt.tmp"), "mine");
    // An export that another one left there is no file of the user's.
    write_file(folder.directory / "new.txt.tmp", "# The texts of textedit.\n# 86, go");
    // The leftover starts with the mark, although it is cut short, so it may be written over.
    // Afterwards it must be gone, with the whole export under the final name.
    EXPECT_EQ(folder.run({ "--export", "new.txt" }).exit_status, 0);
    EXPECT_EQ(read_file(folder.directory / "new.txt"), texts);
    EXPECT_FALSE(fs::exists(folder.directory / "new.txt.tmp"));
}

TEST(TextFileRuns, ExportRefusesAFolder)
{
    GameFolder folder;
    fs::create_directory(folder.directory / "texts");
    const ProgramRun result = folder.run({ "--export", "texts" });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.error, "textedit: texts is not written: it is a folder\n");
    EXPECT_TRUE(fs::is_empty(folder.directory / "texts"));
}

TEST(TextFileRuns, ExportAndImportSayWhyTheirFileFails)
{
    GameFolder folder;
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "--export", "no-folder/texts.txt" },
            { "--import", "no-folder/texts.txt" } }) {
        const ProgramRun result = folder.run(arguments);
        EXPECT_EQ(result.exit_status, 1);
        // Only the start is compared, because the reason that follows is in the system's words.
        const std::string start = "textedit: no-folder/texts.txt cannot be "s
            + (arguments[0] == "--export" ? "written: " : "read: ");
        EXPECT_EQ(result.error.substr(0, start.size()), start) << result.error;
        // The line feed alone would make the message one longer than the start; anything more
        // means that a reason was given.
        EXPECT_GT(result.error.size(), start.size() + 1) << result.error; // the system's reason
    }
    EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT"));
}

TEST(TextFileRuns, ImportReadsNoFileOverItsLimit)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
    const std::size_t limit = 16 * 1024 * 1024;
    // The first line has 9 bytes, "# " has 2 and the last line feed 1, so limit - 12 letters make
    // the file exactly 16 MiB.
    std::string texts = "86 \"new\"\n# " + std::string(limit - 12, 'x') + '\n';
    ASSERT_EQ(texts.size(), limit);
    // One byte over the limit. The first line is a good one and must still not be applied.
    write_file(folder.directory / "texts.txt", texts + "\n");
    ProgramRun result = folder.run({ "--import", "texts.txt" });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.error,
        "textedit: texts.txt is larger than 16 MiB, the most that --import reads; nothing was "
        "written\n");
    EXPECT_EQ(folder.xtratext(), EDITOR_FILE);

    // Exactly at the limit, the file is read to its end and imported.
    result = folder.run({ "--import", "-" }, texts);
    EXPECT_EQ(result.exit_status, 0) << result.error;
    // A record of a three-letter text has 4 + 3 + 1 = 8 bytes, and 86 comes first in slot order.
    EXPECT_EQ(folder.xtratext().substr(0, 8), record(86, "new"));
}

TEST(TextFileRuns, ImportReportsTheFirstTwentyFaultsAndHowManyMore)
{
    GameFolder folder;
    // 21 is the smallest number of faults that goes over the limit and needs the singular "line";
    // 25 needs the plural.
    for (const int faults : { 21, 25 }) {
        std::string texts = "86 \"fine\"\n";
        std::string want;
        for (int line = 2; line < faults + 2; ++line) {
            texts += "4242 game\n";
            if (line <= 21)
                want += "textedit: standard input:" + std::to_string(line)
                    + ": no item has the text number 4242\n";
        }
        const ProgramRun result = folder.run({ "--import", "-" }, texts);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.error,
            want
                + (faults == 21 ? "textedit: standard input: ... and 1 more line at fault\n"
                                : "textedit: standard input: ... and 5 more lines at fault\n")
                + "textedit: nothing was written to XTRATEXT.DAT\n");
    }
    EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT"));
}

// Another tool may write records in any order, and texts with control codes, which the game
// cannot use and no line of the text file can give.
TEST(TextFileRuns, ExportThenImportKeepsEveryTextOfAnotherToolsFile)
{
    GameFolder folder;
    // The literal for 86 is split because b is a hex digit: written in one piece, \x01b would be
    // read as a single escape.
    const std::string other_file = record(1014, "x")
        + record(86,
            "a\x01"
            "b\x1f")
        + record(3000, "\x01 unknown") + record(662, "Checked\n") + record(112, "fine") + "\0\0"s;
    write_file(folder.directory / "XTRATEXT.DAT", other_file);
    ProgramRun result = folder.run({ "--export" });
    EXPECT_EQ(result.exit_status, 0);
    // These are warnings: the export still ends with status 0, and they go to standard error so
    // that the exported text stays clean enough to be imported as it is.
    EXPECT_EQ(result.error,
        "textedit: the text of 86 (1st line of goal scoring) holds control codes; it is exported "
        "as a comment, and an import leaves it as it is\n"
        "textedit: the text of 662 (hit) holds control codes; it is exported as a comment, "
        "and an import leaves it as it is\n");
    const std::string texts = result.screen;
    // The line exists only as a comment, so the import sees 86 as left out and keeps its text.
    EXPECT_EQ(item_line(texts, "86"), "(missing)");
    EXPECT_NE(texts.find("\n# The text of 86 holds control codes (1, 31), which the game cannot "
                         "use;\n# an import leaves it as it is:\n# 86 \"a☺b▼\"\n"),
        std::string::npos);
    EXPECT_EQ(item_line(texts, "112"), "112 \"fine\"");

    result = folder.run({ "--import", "-" }, texts);
    EXPECT_EQ(result.exit_status, 0) << result.error;
    EXPECT_EQ(result.error, "");
    // The texts are all kept but the file is not the same byte for byte: the save puts the items
    // in slot order and moves the unknown record 3000 behind them.
    EXPECT_EQ(folder.xtratext(),
        record(86,
            "a\x01"
            "b\x1f")
            + record(112, "fine") + record(662, "Checked\n") + record(1014, "x")
            + record(3000, "\x01 unknown") + "\0\0"s);
    // The new order does not show in the text file, so a second export gives the same text.
    EXPECT_EQ(folder.run({ "--export" }).screen, texts);
}

TEST(TextFileRuns, OptionsTakeOneRunAtATime)
{
    GameFolder folder;
    const ProgramRun result = folder.run({ "--export", "a.txt", "--import", "a.txt" });
    // A wrong command line ends with 64, apart from the 1 of a run that fails, and it is refused
    // before either option does anything.
    EXPECT_EQ(result.exit_status, 64);
    EXPECT_EQ(result.screen, "");
    EXPECT_FALSE(fs::exists(folder.directory / "a.txt"));
}
