// The texts as a plain file: what is written for each item, and reading it back.
#include "catalogue.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "little_endian.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Every text number expands to "Goal by <pwp>" but 112, whose text holds a tab and an é, and
// 518, which has none.
struct TextFileFixture {
    TextDictionaries dictionaries;
    // The directory does not exist, so the store starts without texts, and an item counts as
    // showing the game's text until a test puts one of its own.
    ExtraTextStore store { "NO-SUCH-DIRECTORY/XTRATEXT.DAT" };

    TextFileFixture()
    {
        // The s suffix keeps the bytes after the first \0; as a plain C string the argument would
        // end there and lose the second text. \x01 opens and closes a run of literal characters,
        // and the \x02 outside such a run is the token that expands to <pwp>. Byte \x82 is é in
        // code page 437.
        EXPECT_EQ(
            use_text_dictionaries(dictionaries, "\x01Goal by \x01\x02\0\x01Hit\t\x82\x01\0"s, ""),
            DictionariesResult::loaded);
        // The first two bytes of a record choose its text: 2 leads to the "Hit" text and -1 means
        // that there is none. The records left alone lead to the "Goal by" text.
        write_i16le(&dictionaries.action_table[112 * ACTION_RECORD_SIZE], 2);
        write_i16le(&dictionaries.action_table[518 * ACTION_RECORD_SIZE], -1);
    }
    std::string file() const { return write_text_file(store, dictionaries); }
};

// The lines of an item from its heading ("# NUMBER, ") to the blank line after it; the first item
// of that number.
std::string item_lines(const std::string& file, const std::string& heading)
{
    // The newline in front ties the heading to the start of a line, so the same characters in the
    // middle of a line do not match.
    const std::size_t start = file.find("\n" + heading);
    if (start == std::string::npos)
        return "(missing)";
    // The length end - start takes in the newline of the last line but not the blank line after
    // it. With start 100 and end 150 the result is the characters 101 to 150.
    const std::size_t end = file.find("\n\n", start + 1);
    return file.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

// Repeats a string rather than a char because é takes two bytes in UTF-8.
std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// The store gives nullptr for a slot without a text and "" for an empty text, and the tests must
// tell these apart. Turning nullptr into a word also lets two stores be compared by value instead
// of by pointer.
std::string text_or_none(const ExtraTextStore& store, int slot)
{
    const char* text = store.text(slot);
    return text == nullptr ? "(none)" : text;
}

}

TEST(WriteTextFile, GivesEachItemItsHeadingGameTextAndTextOrMarker)
{
    TextFileFixture fixture;
    // Quotes inside a text are written as they are, neither doubled nor escaped. The outer pair
    // shows where the blanks at both ends begin and stop.
    fixture.store.put_text(find_text_item(112), "  Mine \"too\" ");
    const std::string file = fixture.file();
    EXPECT_EQ(item_lines(file, "# 86, "),
        "# 86, goals: 1st line of goal scoring\n# game: \"Goal by <pwp>\"\n86 game\n");
    // The tab comes out as ○, the glyph of code 9 in code page 437, so the comment stays on one
    // line and shows what the byte is.
    EXPECT_EQ(item_lines(file, "# 112, "),
        "# 112, goals: 1st line of goal scoring\n# game: \"Hit○é\"\n112 \"  Mine \"too\" \"\n");
    EXPECT_EQ(item_lines(file, "# 518, "),
        "# 518, goals: 1st line of goal scoring\n# game: \"\"\n518 game\n");
    EXPECT_EQ(item_lines(file, "# 1021, "),
        "# 1021, hits: hit with possible penalty\n# game: \"Goal by <pwp>\"\n1021 game\n");
    EXPECT_EQ(item_lines(file, "# 275, "),
        "# 275, fights: draw line 1\n# game: \"Goal by <pwp>\"\n275 game\n");
}

TEST(WriteTextFile, ListsItemsInCatalogueOrderAndTheSecond964AsCommentsOnly)
{
    TextFileFixture fixture;
    const std::string file = fixture.file();
    std::vector<std::string> numbers;
    std::size_t start = 0;
    // Gathers the word before the first blank of each line that is neither empty nor a comment.
    // The file must end in a newline: otherwise find gives npos, npos + 1 wraps to 0 and the loop
    // starts over.
    while (start < file.size()) {
        const std::size_t end = file.find('\n', start);
        const std::string line = file.substr(start, end - start);
        if (!line.empty() && line[0] != '#')
            numbers.push_back(line.substr(0, line.find(' ')));
        start = end + 1;
    }
    std::vector<std::string> want;
    // Slot 10 is the second 964; the first is slot 6. An entry for both would give the same number
    // twice, which read_text_file reports as a fault.
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        if (slot != 10)
            want.push_back(std::to_string(text_item(slot).number));
    EXPECT_EQ(numbers, want);
    const std::size_t second = file.find("# 964, goals: 2nd line goal - power play clutch\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(file.substr(second, file.find("\n\n", second) - second),
        "# 964, goals: 2nd line goal - power play clutch\n"
        "# game: \"Goal by <pwp>\"\n"
        "# 964 is also the number of \"2nd line - power play\" above, which takes every text of "
        "it;\n"
        "# this item always shows the game's own text.");
}

TEST(WriteTextFile, BeginsWithTheMarkAloneOnTheFirstLine)
{
    TextFileFixture fixture;
    const std::string file = fixture.file();
    EXPECT_EQ(file.substr(0, file.find('\n')), "# The texts of textedit.");
    // The check gets no more than the first TEXT_FILE_START_SIZE bytes, so a caller need not read
    // a whole file to recognise it.
    EXPECT_TRUE(starts_as_text_file(std::string_view(file).substr(0, TEXT_FILE_START_SIZE)));
}

TEST(WriteTextFile, WritesControlBytesAsTheirGlyphsNeverRaw)
{
    TextFileFixture fixture;
    // The game text now consists of the bytes 27, 13 and 127, so the "# game:" line is put to the
    // test as well as the stored texts.
    EXPECT_EQ(use_text_dictionaries(fixture.dictionaries, "\x01\x1b\r\x7f\x01\0"s, ""),
        DictionariesResult::loaded);
    // Code 1 stands twice in this text but once in the list of codes that the comment gives.
    fixture.store.put_text(find_text_item(86), "a\x01\x0a\x1b\x01");
    // Byte 127 is written as a glyph too, but it does not make a text unusable: item 112 keeps an
    // entry that an import reads.
    fixture.store.put_text(find_text_item(112), "\x7f");
    const std::string file = fixture.file();
    // A text with control codes stands as comments only, so that reading the file keeps it.
    EXPECT_EQ(item_lines(file, "# 86, "),
        "# 86, goals: 1st line of goal scoring\n# game: \"←♪⌂\"\n"
        "# The text of 86 holds control codes (1, 10, 27), which the game cannot use;\n"
        "# an import leaves it as it is:\n"
        "# 86 \"a☺◙←☺\"\n");
    EXPECT_NE(file.find("\n112 \"⌂\"\n"), std::string::npos);
    // Where char is signed, the bytes of the UTF-8 glyphs are negative and would fail the
    // comparison with 32 without the cast.
    for (const char byte : file)
        EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 32) << int(byte);
}

TEST(ReadTextFile, GivesBackEveryKindOfTextThatWasWritten)
{
    TextFileFixture fixture;
    // texts[i] goes into slots[i], so the two arrays must stay the same length. The texts include
    // those a reader could mistake: an empty one, one that begins like a comment, one with quotes
    // next to the outer quotes, and one of the greatest length.
    const std::string texts[] = { "", "  blanks at both ends  ", "\"quoted\" and \"\"",
        "\x82\xAB\xC4\xFF\xB0 \x7F", "<pwp> scores", "# not a comment", std::string(4999, 'x'),
        std::string(LONGEST_STORED_TEXT, '\xDB') };
    const int slots[] = { 0, 5, 6, 13, 20, 37, 38, 49 };
    for (std::size_t i = 0; i < std::size(texts); ++i)
        fixture.store.put_text(slots[i], texts[i]);
    const TextFileContents contents = read_text_file(fixture.file());
    ASSERT_TRUE(contents.errors.empty()) << contents.errors[0].message;
    // One item fewer than the catalogue has, because the second 964 is written as comments.
    EXPECT_EQ(contents.items.size(), TEXT_ITEM_COUNT - 1u);

    ExtraTextStore again("NO-SUCH-DIRECTORY/XTRATEXT.DAT");
    // Slot 1 has no text in the fixture, so its entry says game. Applying it must clear this text;
    // a reader that skipped such entries would leave it in place.
    again.put_text(1, "goes back to the game's text");
    ASSERT_TRUE(apply_text_file(contents, again));
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        EXPECT_EQ(text_or_none(again, slot), text_or_none(fixture.store, slot)) << slot;
}

TEST(ReadTextFile, LeavesATextWithControlCodesAsItIs)
{
    TextFileFixture fixture;
    fixture.store.put_text(find_text_item(86), "\x1f<pwp>\x01");
    fixture.store.put_text(find_text_item(112), "mine");
    const TextFileContents contents = read_text_file(fixture.file());
    ASSERT_TRUE(contents.errors.empty()) << contents.errors[0].message;
    // The two items missing are the second 964 and 86, whose entry is commented out.
    EXPECT_EQ(contents.items.size(), TEXT_ITEM_COUNT - 2u);
    ExtraTextStore again("NO-SUCH-DIRECTORY/XTRATEXT.DAT");
    // The contents say nothing of 86, so applying them must leave the text that the target store
    // already has.
    again.put_text(find_text_item(86), "\x1f<pwp>\x01");
    ASSERT_TRUE(apply_text_file(contents, again));
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        EXPECT_EQ(text_or_none(again, slot), text_or_none(fixture.store, slot)) << slot;
}

TEST(ReadTextFile, TellsAnEmptyTextFromTheGameTextAndKeepsItemsLeftOut)
{
    ExtraTextStore store("NO-SUCH-DIRECTORY/XTRATEXT.DAT");
    for (const int number : { 86, 112, 518 })
        store.put_text(find_text_item(static_cast<std::int16_t>(number)), "old");
    // Three outcomes from one file: 86 gets a text of length zero, 112 loses its text, and 518,
    // which is not mentioned, keeps "old".
    const TextFileContents contents = read_text_file("86 \"\"\n112 game\n");
    ASSERT_TRUE(contents.errors.empty());
    ASSERT_TRUE(apply_text_file(contents, store));
    EXPECT_EQ(text_or_none(store, find_text_item(86)), "");
    EXPECT_EQ(text_or_none(store, find_text_item(112)), "(none)");
    EXPECT_EQ(text_or_none(store, find_text_item(518)), "old");
}

TEST(ReadTextFile, PutsATextOf964IntoTheFirstItemOfThatNumber)
{
    const TextFileContents contents = read_text_file("964 \"Power play!\"\n");
    ASSERT_TRUE(contents.errors.empty());
    ASSERT_EQ(contents.items.size(), 1u);
    // The number stands for slots 6 and 10, and the lower slot takes the text.
    EXPECT_EQ(contents.items[0].slot, 6);
    EXPECT_EQ(contents.items[0].text, "Power play!");
}

TEST(ReadTextFile, ReadsWindowsLineEndsAndAByteOrderMarkAsPlainOnes)
{
    // Blanks and tabs around an entry are dropped, while those between the quotes belong to the
    // text.
    const std::string lines[] = { "# texts", "  86 \"  two blanks  \"\t ", "", "112 game  " };
    std::string unix_file;
    std::string windows_file = "\xEF\xBB\xBF";
    for (const std::string& line : lines) {
        unix_file += line + "\n";
        windows_file += line + "\r\n";
    }
    // Takes off the last \r\n, so the final entry ends with the file instead of a line end.
    const std::string unended = windows_file.substr(0, windows_file.size() - 2);
    for (const std::string& file : { unix_file, windows_file, unended }) {
        const TextFileContents contents = read_text_file(file);
        ASSERT_TRUE(contents.errors.empty()) << contents.errors[0].message;
        ASSERT_GE(contents.items.size(), 1u);
        EXPECT_EQ(contents.items[0].slot, find_text_item(86));
        EXPECT_FALSE(contents.items[0].game_text);
        EXPECT_EQ(contents.items[0].text, "  two blanks  ");
    }
    EXPECT_TRUE(read_text_file(windows_file).items.at(1).game_text);
}

TEST(ReadTextFile, ReportsEachFaultWithItsLineNumber)
{
    struct Case {
        std::string file;
        int line;
        std::string message;
    };
    const std::string malformed
        = "expected a comment, or a text number followed by game or by a text in double quotes";
    // A text runs to the last quote of its line, which must end the entry: a note after it or a
    // lone quote makes the line malformed. The 20-digit number is reported as typed, not cut to a
    // smaller integer. The length limit counts characters, not bytes: 65,535 times é is 131,070
    // bytes of UTF-8, yet the fault is one character too many.
    const Case cases[] = {
        { "86\n", 1, malformed },
        { "86game\n", 1, malformed },
        { "86 Game\n", 1, malformed },
        { "text 86 game\n", 1, malformed },
        { "-86 game\n", 1, malformed },
        { "86 \"open\n", 1, malformed },
        { "86 \"\n", 1, malformed },
        { "86 \"text\" # note\n", 1, malformed },
        { "86 text\n", 1, malformed },
        { "# one\n\n999 game\n", 3, "no item has the text number 999" },
        { "0 game\n", 1, "no item has the text number 0" },
        { "86000000000000000086 game\n", 1, "no item has the text number 86000000000000000086" },
        { "86 game\r\n112 game\r\n86 \"again\"\r\n", 3,
            "the text number 86 was given on line 1 already" },
        { "964 game\n964 \"the second\"\n", 2, "the text number 964 was given on line 1 already" },
        { "86 \"a\tb\"\n", 1, "U+0009 is a control character, which a text cannot hold" },
        { "86 \"a\x7f\"\n", 1, "U+007F is a control character, which a text cannot hold" },
        { "86 \"☺\"\n", 1, "U+263A stands for the control code 1, which a text cannot hold" },
        { "86 \"price in €\"\n", 1, "U+20AC is not a character of code page 437" },
        { "86 \"\xFF\"\n", 1, "the text is not valid UTF-8" },
        { "86 \"\xC3\"\n", 1, "the text is not valid UTF-8" }, // cut short
        { "86 \"\xC0\xAF\"\n", 1, "the text is not valid UTF-8" }, // overlong
        { "86 \"\xED\xA0\x80\"\n", 1, "the text is not valid UTF-8" }, // a surrogate
        { "86 \"" + std::string(LONGEST_STORED_TEXT + 1, 'a') + "\"\n", 1,
            "the text is longer than 65,534 characters" },
        { "86 \"" + repeated("é", LONGEST_STORED_TEXT + 1) + "\"\n", 1,
            "the text is longer than 65,534 characters" },
    };
    for (const Case& c : cases) {
        const TextFileContents contents = read_text_file(c.file);
        // A line at fault gives one error and no follow-up errors. The assertion also guards
        // errors[0] below, and the cut to 40 characters keeps the longest cases from flooding the
        // output.
        ASSERT_EQ(contents.errors.size(), 1u) << c.file.substr(0, 40);
        EXPECT_EQ(contents.errors[0].line, c.line) << c.file.substr(0, 40);
        EXPECT_EQ(contents.errors[0].message, c.message) << c.file.substr(0, 40);
    }
}

TEST(ReadTextFile, ReportsEveryLineAtFault)
{
    const TextFileContents contents
        = read_text_file("86 game\n1 game\n112 \"ok\"\n518\n# fine\n931 \"\t\"\n961 game\n");
    std::vector<int> lines;
    for (const TextFileError& error : contents.errors)
        lines.push_back(error.line);
    EXPECT_EQ(lines, (std::vector<int> { 2, 4, 6 }));
}

TEST(ReadTextFile, KeepsTheFirstTwentyFaultsAndCountsTheRest)
{
    for (const std::size_t lines : { 20u, 21u, 1000u }) {
        const TextFileContents contents = read_text_file("86 game\n" + repeated("x\n", lines));
        ASSERT_EQ(contents.errors.size(), 20u);
        EXPECT_EQ(contents.errors.front().line, 2);
        EXPECT_EQ(contents.errors.back().line, 21);
        EXPECT_EQ(contents.more_errors, lines - 20);
    }
}

TEST(StartsAsTextFile, TakesTheMarkAtTheStartOfTheFirstLine)
{
    struct Case {
        std::string start;
        bool want;
    };
    // One byte order mark may precede the mark, not two, and a blank may not. After the mark a \r
    // passes if \n follows or the start ends there, since the bytes may be cut between the two; a
    // \r before other characters is refused.
    const Case cases[] = {
        { "# The texts of textedit.\n# NUMBER", true },
        { "# The texts of textedit.\r\n# NUM", true },
        { "\xEF\xBB\xBF# The texts of textedit.\r\n", true },
        { "# The texts of textedit.", true }, // the whole file
        { "# The texts of textedit.\r", true },
        { "", false },
        { "# The texts of textedit. NUMBER", true }, // an export of version 1.0
        { "# The texts of textedit\n", false },
        { " # The texts of textedit.\n", false },
        { "# the texts of textedit.\n", false },
        { "\xEF\xBB\xBF\xEF\xBB\xBF# The texts of textedit.\n", false },
        { "# The texts of textedit.\r# NUMBER", false },
        { "86 game\n", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(starts_as_text_file(c.start), c.want) << c.start;
}
