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
    const std::size_t start = file.find("\n" + number + " ");
    if (start == std::string::npos)
        return "(missing)";
    return file.substr(start + 1, file.find('\n', start + 1) - start - 1);
}

void replace_line(std::string& file, const std::string& number, const std::string& line)
{
    const std::size_t start = file.find("\n" + number + " ") + 1;
    file.replace(start, file.find('\n', start) - start, line);
}

}

TEST(TextFileRuns, ExportThenImportLeavesXtratextByteForByte)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
    ProgramRun result = folder.run({ "--export", "texts.txt" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen + result.error, "");
    const std::string texts = read_file(folder.directory / "texts.txt");
    EXPECT_EQ(item_line(texts, "86"), "86 \"  <pwp> scores \"again\" \"");
    EXPECT_EQ(item_line(texts, "964"), "964 \"\"");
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
    std::string texts = folder.run({ "--export" }).screen;
    replace_line(texts, "86", "86 game");
    replace_line(texts, "112", "112 \"Top shelf!\"");
    // CR LF line ends and a byte-order mark, as a Windows editor saves; 1014 left out.
    std::string windows = "\xEF\xBB\xBF";
    for (const char character : texts.substr(0, texts.find("\n1014 ")))
        windows += character == '\n' ? "\r\n"s : std::string(1, character);
    const ProgramRun result = folder.run({ "--import", "-" }, windows);
    EXPECT_EQ(result.exit_status, 0) << result.error;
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

TEST(TextFileRuns, ImportEndsWithStatusOneWhenTheSaveFails)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", EDITOR_FILE);
    write_file(folder.directory / "texts.txt", "86 \"new\"\n");
    fs::permissions(folder.directory / "XTRATEXT.DAT", fs::perms::owner_read);
    const ProgramRun result = folder.run({ "--import", "texts.txt" });
    EXPECT_EQ(result.exit_status, 1);
    // The folder and the system's reason, whose words differ by system, come between.
    EXPECT_EQ(result.error.rfind("textedit: cannot write XTRATEXT.DAT in ", 0), 0u) << result.error;
    const std::string ending = "; it is left as it was\n";
    ASSERT_GT(result.error.size(), ending.size());
    EXPECT_EQ(result.error.substr(result.error.size() - ending.size()), ending);
    EXPECT_EQ(folder.xtratext(), EDITOR_FILE);
}

TEST(TextFileRuns, BothNeedTheDictionaries)
{
    GameFolder folder;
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

TEST(TextFileRuns, ExportNeverWritesOverAGameFile)
{
    GameFolder folder;
    write_file(folder.directory / "xtratext.dat", EDITOR_FILE);
    const std::string action = read_file(folder.directory / "ACTION.DAT");
    for (const char* name : { "xtratext.dat", "XTRATEXT.DAT", "ACTION.DAT" }) {
        const ProgramRun result = folder.run({ "--export", name });
        EXPECT_EQ(result.exit_status, 1) << name;
        EXPECT_NE(result.error.find("is a game file"), std::string::npos) << result.error;
    }
    EXPECT_EQ(read_file(folder.directory / "xtratext.dat"), EDITOR_FILE);
    EXPECT_EQ(read_file(folder.directory / "ACTION.DAT"), action);
}

TEST(TextFileRuns, OptionsTakeOneRunAtATime)
{
    GameFolder folder;
    const ProgramRun result = folder.run({ "--export", "a.txt", "--import", "a.txt" });
    EXPECT_EQ(result.exit_status, 64);
    EXPECT_EQ(result.screen, "");
    EXPECT_FALSE(fs::exists(folder.directory / "a.txt"));
}
