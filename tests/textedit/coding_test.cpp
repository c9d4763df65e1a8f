#include "dictionaries.h"
#include "extra_text_store.h"
#include "little_endian.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace std::string_literals;

namespace {

void set_token_number(int text_number, std::int16_t token_number)
{
    write_i16le(&action_table[text_number * ACTION_RECORD_SIZE], token_number);
}

std::string work_buffer() { return text_work_buffer; }

}

TEST(Encode, CodesPlaceholdersAndPutsTheRestIntoLiteralRuns)
{
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        { "<pwp> scores", "\x02\x01 scores\x01"s },
        { "Save by <OG>!", "\x01Save by \x01\x11\x01!\x01"s },
        { "<pwp><dpt>", "\x02\x22"s },
        { "<pwp-1>", "\x03"s },
        { "", ""s },
        { "<xyz> wins", "\x01<xyz> wins\x01"s },
        { "<pwp> to <PWP> to <Pwp-1>", "\x02\x01 to \x01\x02\x01 to \x01\x03"s },
        { "<shadower> checks <shadowee>", "\x1f\x01 checks \x01\x20"s },
    };
    ExtraTextStore store("XTRATEXT.DAT");
    for (const Case& c : cases) {
        store.put_text(find_text_item(662), c.text);
        const char* coded = store.encode(662);
        ASSERT_NE(coded, nullptr) << c.text;
        EXPECT_EQ(std::string(coded), c.want) << c.text;
    }
}

TEST(Encode, GivesNothingForAnEmptySlotOrANumberOutsideTheCatalogue)
{
    ExtraTextStore store("XTRATEXT.DAT");
    store.put_text(6, "<pwp>");
    EXPECT_EQ(store.encode(86), nullptr);
    EXPECT_EQ(store.encode(0), nullptr);
    EXPECT_EQ(store.encode(1234), nullptr);
    ASSERT_NE(store.encode(964), nullptr);
    EXPECT_EQ(std::string(store.encode(964)), "\x02");
}

TEST(Encode, CutsATextThatDoesNotFitTheWorkBuffer)
{
    ExtraTextStore store("XTRATEXT.DAT");
    store.put_text(0, std::string(6000, 'a'));
    const std::string coded = store.encode(86);
    ASSERT_EQ(coded.size(), TEXT_WORK_BUFFER_SIZE - 1);
    EXPECT_EQ(coded.front(), '\x01');
    EXPECT_EQ(coded.back(), '\x01');
}

TEST(ExpandGameText, JoinsWordsPlaceholdersAndLiteralRuns)
{
    struct Case {
        std::string tokens;
        std::string want;
    };
    const Case cases[] = {
        { "\x01He shoots\x01\x02"s, "He shoots<pwp>" },
        { "\x23\x24\x03"s, "The puck <pwp-1>" },
        { "\x04\x01 and \x01\x22"s, "<otc> and <dpt>" },
        { "\x01\x01\x25"s, "!" },
        // Codes for words and strings the files do not have give nothing.
        { "\x23\xff\x25"s, "The !" },
        // A literal run left open ends with the string.
        { "\x23\x01open"s, "The open" },
        { ""s, "" },
    };
    const std::string words = "The \0puck \0!\0"s;
    for (const Case& c : cases) {
        ASSERT_EQ(use_text_dictionaries(c.tokens + '\0', words), DICTIONARIES_LOADED);
        set_token_number(100, 1);
        expand_game_text(100);
        EXPECT_EQ(work_buffer(), c.want) << c.tokens;
    }
}

TEST(ExpandGameText, NumbersTokenStringsFromOneWithZeroAsOne)
{
    // The last string has lost its zero: it ends with the file.
    ASSERT_EQ(
        use_text_dictionaries("\x01one\x01\0\x01two\x01\0\x01three"s, "w\0"s), DICTIONARIES_LOADED);
    struct Case {
        std::int16_t token_number;
        std::string want;
    };
    const Case cases[] = {
        { 0, "one" },
        { 1, "one" },
        { 2, "two" },
        { 3, "three" },
        { 4, "" },
        { -1, "" },
    };
    for (const Case& c : cases) {
        set_token_number(200, c.token_number);
        std::strcpy(text_work_buffer, "old");
        EXPECT_STREQ(expand_game_text(200), c.want.c_str()) << c.token_number;
        EXPECT_EQ(work_buffer(), c.want) << c.token_number;
    }
    const std::int16_t outside_table[] = { -1, 1200, 32767 };
    for (std::int16_t outside : outside_table) {
        EXPECT_STREQ(expand_game_text(outside), "") << outside;
        EXPECT_EQ(work_buffer(), "") << outside;
    }
}

TEST(ExpandGameText, PreviewShowsThirtyCharactersWithControlAndHighBytesBlank)
{
    const std::string text = "A\tshot\x82 from the point, and it is in!";
    ASSERT_EQ(use_text_dictionaries('\x01' + text + "\x01\0"s, ""), DICTIONARIES_LOADED);
    set_token_number(86, 1);
    EXPECT_STREQ(expand_game_text(86), "A shot  from the point, and it");
    EXPECT_EQ(work_buffer(), text);
}

TEST(ExpandGameText, StopsAfterThePieceThatCrossesFourThousandCharacters)
{
    const std::string word(300, 'w');
    ASSERT_EQ(
        use_text_dictionaries(std::string(20, '\x23') + '\0', word + '\0'), DICTIONARIES_LOADED);
    set_token_number(86, 1);
    expand_game_text(86);
    EXPECT_EQ(std::strlen(text_work_buffer), 14 * word.size());
}

TEST(ExpandGameText, CutsAnOverlongWordAtTheEndOfTheWorkBuffer)
{
    ASSERT_EQ(
        use_text_dictionaries("\x23\0"s, std::string(20000, 'w') + '\0'), DICTIONARIES_LOADED);
    set_token_number(86, 1);
    expand_game_text(86);
    EXPECT_EQ(std::strlen(text_work_buffer), TEXT_WORK_BUFFER_SIZE - 1);
}

TEST(UseTextDictionaries, RefusesFilesOverTheGameLimits)
{
    EXPECT_EQ(use_text_dictionaries(std::string(65535, '\0'), std::string(32767, '\0')),
        DICTIONARIES_LOADED);
    EXPECT_EQ(use_text_dictionaries(std::string(65536, '\0'), ""), DICTIONARIES_TOO_LARGE);
    EXPECT_EQ(use_text_dictionaries("", std::string(32768, '\0')), DICTIONARIES_TOO_LARGE);
}

TEST(LoadRecordTable, ReadsWholeRecordsUpToTheLimit)
{
    struct Case {
        std::size_t file_size;
        std::uint16_t want_count;
    };
    const Case cases[] = {
        { 10000, 1200 },
        { 800, 100 },
        { 805, 100 },
        { 7, 0 },
        // Sizes count modulo 65,536, as the game's 16-bit reader saw them.
        { 65536 + 16, 2 },
    };
    ScratchDirectory directory;
    for (const Case& c : cases) {
        std::string bytes(c.file_size, '\x11');
        write_file(directory / "ACTION.DAT", bytes);
        std::memset(action_table, 0, sizeof action_table);
        std::uint16_t count = 99;
        load_record_table((directory / "ACTION.DAT").c_str(), count, ACTION_RECORD_COUNT,
            ACTION_RECORD_SIZE, action_table);
        EXPECT_EQ(count, c.want_count) << c.file_size;
        const std::size_t filled = c.want_count * ACTION_RECORD_SIZE;
        const auto ones = std::count(action_table, action_table + filled, 0x11);
        const auto zeros = std::count(action_table + filled, std::end(action_table), 0);
        EXPECT_EQ(static_cast<std::size_t>(ones), filled) << c.file_size;
        EXPECT_EQ(static_cast<std::size_t>(zeros), sizeof action_table - filled) << c.file_size;
    }
    std::uint16_t count = 99;
    load_record_table((directory / "MISSING.DAT").c_str(), count, ACTION_RECORD_COUNT,
        ACTION_RECORD_SIZE, action_table);
    EXPECT_EQ(count, 0);
}
