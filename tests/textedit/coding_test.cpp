/*
 * Checks both directions of the game's text coding and the readers behind them.
 * ExtraTextStore::encode turns readable text into one byte per placeholder, with the rest in runs
 * between 0x01 bytes. expand_game_text goes the other way: the text number picks an action record,
 * the record's token number picks a token string, and the codes of that string stand for
 * placeholders, words and literal runs. Its dictionaries come from use_text_dictionaries, which
 * has to run before an expansion; the action table is filled separately.
 */
#include "dictionaries.h"
#include "extra_text_store.h"
#include "little_endian.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Points a text at a token string. The token number is the first little-endian 16-bit value of the
// text's 8-byte record, so text 100 has it at byte 800. The text number is not checked here and
// must lie inside the table.
void set_token_number(TextDictionaries& dictionaries, int text_number, std::int16_t token_number)
{
    write_i16le(&dictionaries.action_table[text_number * ACTION_RECORD_SIZE], token_number);
}

// The offsets after the zeros from offset 1 to the next-to-last byte: where the indexes say that
// token strings and words start.
std::vector<std::uint16_t> starts_after_zeros(const std::string& data)
{
    std::vector<std::uint16_t> starts;
    // A comparison with size() - 1 would wrap around for an empty string; at + 1 does not.
    for (std::size_t at = 1; at + 1 < data.size(); ++at)
        if (data[at] == '\0')
            starts.push_back(static_cast<std::uint16_t>(at + 1));
    return starts;
}

}

TEST(UseTextDictionaries, IndexesTheStartAfterEveryZero)
{
    TextDictionaries dictionaries;
    ASSERT_EQ(
        use_text_dictionaries(dictionaries, "a\0b\0\0"s, "a\0b\0\0"s), DictionariesResult::loaded);
    EXPECT_EQ(dictionaries.token_count, 0U) << "indexed before it is needed";
    index_token_strings(dictionaries);
    ASSERT_EQ(dictionaries.token_count, 4U);
    // The file has zeros at offsets 1, 3 and 4. The first two give the starts 2 and 4, the one in
    // the last byte gives none. Token strings have two entries of 0 in front, for numbers 0 and 1;
    // words have one.
    EXPECT_EQ(std::vector<std::uint16_t>(
                  dictionaries.token_starts.get(), dictionaries.token_starts.get() + 4),
        (std::vector<std::uint16_t> { 0, 0, 2, 4 }));
    ASSERT_EQ(dictionaries.word_count, 3U);
    EXPECT_EQ(std::vector<std::uint16_t>(
                  dictionaries.word_starts.get(), dictionaries.word_starts.get() + 3),
        (std::vector<std::uint16_t> { 0, 2, 4 }));

    // Zeros at random places, among bytes whose high or low bits are set, in files of every size up
    // to 40 bytes.
    const char bytes[] = { '\0', '\x01', '\x7F', '\x80', '\xFF', 'a' };
    // The fixed seed gives the same 820 files on each run. The low bits of such a generator repeat
    // quickly, so the byte is chosen from bit 16 up.
    unsigned seed = 1;
    for (std::size_t size = 0; size <= 40; ++size)
        for (int file = 0; file < 20; ++file) {
            std::string data;
            for (std::size_t i = 0; i < size; ++i) {
                seed = seed * 1103515245 + 12345;
                data += bytes[(seed >> 16) % std::size(bytes)];
            }
            // One dictionaries object takes file after file, so a count or start left over from
            // the file before shows as a mismatch.
            ASSERT_EQ(use_text_dictionaries(dictionaries, data, data), DictionariesResult::loaded);
            index_token_strings(dictionaries);
            const std::vector<std::uint16_t> want = starts_after_zeros(data);
            ASSERT_EQ(dictionaries.token_count, 2 + want.size()) << size << " " << file;
            EXPECT_TRUE(std::equal(want.begin(), want.end(), dictionaries.token_starts.get() + 2))
                << size << " " << file;
            ASSERT_EQ(dictionaries.word_count, 1 + want.size()) << size << " " << file;
            EXPECT_TRUE(std::equal(want.begin(), want.end(), dictionaries.word_starts.get() + 1))
                << size << " " << file;
        }
}

TEST(Encode, CodesPlaceholdersAndPutsTheRestIntoLiteralRuns)
{
    struct Case {
        std::string text;
        std::string want;
    };
    // In the second case 0x01 opens and closes the run before the placeholder, 0x11 is the
    // placeholder, and the exclamation mark gets a run of its own. Placeholder names match in
    // either letter case, neighbours have no run between them, and an unknown name stays literal,
    // brackets included.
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
    TextBuffer buffer;
    for (const Case& c : cases) {
        store.put_text(find_text_item(662), c.text);
        const char* coded = store.encode(662, buffer);
        // An empty text still gives the buffer, holding an empty string; nullptr would mean that
        // the slot has no text.
        ASSERT_EQ(coded, buffer.bytes) << c.text;
        EXPECT_EQ(std::string(coded), c.want) << c.text;
    }
}

TEST(Encode, GivesNothingForAnEmptySlotOrANumberOutsideTheCatalogue)
{
    ExtraTextStore store("XTRATEXT.DAT");
    store.put_text(6, "<pwp>");
    TextBuffer buffer;
    EXPECT_EQ(store.encode(86, buffer), nullptr);
    EXPECT_EQ(store.encode(0, buffer), nullptr);
    EXPECT_EQ(store.encode(1234, buffer), nullptr);
    ASSERT_NE(store.encode(964, buffer), nullptr);
    EXPECT_EQ(std::string(buffer.bytes), "\x02");
}

TEST(Encode, CutsATextThatDoesNotFitTheWorkBuffer)
{
    ExtraTextStore store("XTRATEXT.DAT");
    store.put_text(0, std::string(6000, 'a'));
    TextBuffer buffer;
    const std::string coded = store.encode(86, buffer);
    // The cut leaves room for the 0x01 that closes the run and for the ending zero. Without that
    // 0x01 the run would stay open.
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
    // Codes from 0x23 on are words counted from 0: 0x23 is the first, 0x25 the third, and 0xff
    // would be word 220 of a file that has three. Lower codes such as 0x02 and 0x22 are
    // placeholders, and 0x01 opens or closes a literal run.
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
    TextDictionaries dictionaries;
    // Set once before the loop, as use_text_dictionaries replaces the two dictionaries and leaves
    // the action table alone.
    set_token_number(dictionaries, 100, 1);
    TextBuffer text;
    for (const Case& c : cases) {
        ASSERT_EQ(use_text_dictionaries(dictionaries, c.tokens + '\0', words),
            DictionariesResult::loaded);
        expand_game_text(dictionaries, 100, text);
        EXPECT_STREQ(text.bytes, c.want.c_str()) << c.tokens;
    }
}

TEST(ExpandGameText, NumbersTokenStringsFromOneWithZeroAsOne)
{
    // The last string has lost its zero: it ends with the file.
    TextDictionaries dictionaries;
    ASSERT_EQ(use_text_dictionaries(dictionaries, "\x01one\x01\0\x01two\x01\0\x01three"s, "w\0"s),
        DictionariesResult::loaded);
    struct Case {
        std::int16_t token_number;
        std::string want;
    };
    // The strings start at offsets 0, 6 and 12, and the first start is entered twice, so numbers 0
    // to 3 exist. 4 is one past the last and -1 lies below the range; both expand to nothing.
    const Case cases[] = {
        { 0, "one" },
        { 1, "one" },
        { 2, "two" },
        { 3, "three" },
        { 4, "" },
        { -1, "" },
    };
    TextBuffer text;
    for (const Case& c : cases) {
        set_token_number(dictionaries, 200, c.token_number);
        std::strcpy(text.bytes, "old");
        EXPECT_EQ(expand_game_text(dictionaries, 200, text), c.want) << c.token_number;
        EXPECT_STREQ(text.bytes, c.want.c_str()) << c.token_number;
    }
    const std::int16_t outside_table[] = { -1, 1200, 32767 };
    for (std::int16_t outside : outside_table) {
        std::strcpy(text.bytes, "old");
        EXPECT_EQ(expand_game_text(dictionaries, outside, text), "") << outside;
        EXPECT_STREQ(text.bytes, "") << outside;
    }
}

TEST(ExpandGameText, PreviewShowsThirtyCharactersWithControlAndHighBytesBlank)
{
    const std::string text = "A\tshot\x82 from the point, and it is in!";
    TextDictionaries dictionaries;
    ASSERT_EQ(use_text_dictionaries(dictionaries, '\x01' + text + "\x01\0"s, ""),
        DictionariesResult::loaded);
    set_token_number(dictionaries, 86, 1);
    TextBuffer expansion;
    // The return value is the preview, while the buffer keeps the whole text unchanged. The tab
    // and 0x82 each become one blank, hence the two blanks after "shot".
    EXPECT_EQ(expand_game_text(dictionaries, 86, expansion), "A shot  from the point, and it");
    EXPECT_STREQ(expansion.bytes, text.c_str());
}

TEST(ExpandGameText, StopsAfterThePieceThatCrossesFourThousandCharacters)
{
    const std::string word(300, 'w');
    TextDictionaries dictionaries;
    ASSERT_EQ(use_text_dictionaries(dictionaries, std::string(20, '\x23') + '\0', word + '\0'),
        DictionariesResult::loaded);
    set_token_number(dictionaries, 86, 1);
    TextBuffer text;
    expand_game_text(dictionaries, 86, text);
    // The length is tested between pieces: 13 words of 300 make 3900, still under 4000, so a
    // fourteenth goes in and gives 4200. The other six are left out.
    EXPECT_EQ(std::strlen(text.bytes), 14 * word.size());
}

TEST(ExpandGameText, CutsAnOverlongWordAtTheEndOfTheWorkBuffer)
{
    TextDictionaries dictionaries;
    ASSERT_EQ(use_text_dictionaries(dictionaries, "\x23\0"s, std::string(20000, 'w') + '\0'),
        DictionariesResult::loaded);
    set_token_number(dictionaries, 86, 1);
    TextBuffer text;
    expand_game_text(dictionaries, 86, text);
    // A single piece gets past a limit that is tested between pieces, so the copy itself has to
    // stop and leave the last byte for the zero.
    EXPECT_EQ(std::strlen(text.bytes), TEXT_WORK_BUFFER_SIZE - 1);
}

TEST(UseTextDictionaries, RefusesFilesOverTheGameLimits)
{
    TextDictionaries dictionaries;
    // Token strings may take 65,535 bytes and words 32,767. Each limit is then passed by one byte
    // with the other file empty, so only one can be the cause.
    EXPECT_EQ(
        use_text_dictionaries(dictionaries, std::string(65535, '\0'), std::string(32767, '\0')),
        DictionariesResult::loaded);
    EXPECT_EQ(use_text_dictionaries(dictionaries, std::string(65536, '\0'), ""),
        DictionariesResult::too_large);
    EXPECT_EQ(use_text_dictionaries(dictionaries, "", std::string(32768, '\0')),
        DictionariesResult::too_large);
}

TEST(LoadRecordTable, ReadsWholeRecordsUpToTheLimit)
{
    struct Case {
        std::size_t file_size;
        std::uint16_t want_count;
    };
    // A record takes 8 bytes. 10000 bytes hold 1250 records, cut to the 1200 the table has room
    // for; 805 bytes hold 100 and a rest of 5 that is dropped; 65536 + 16 counts as 16 bytes, or 2
    // records.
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
        TextDictionaries dictionaries;
        std::uint8_t* table = dictionaries.action_table;
        std::uint16_t count = 99;
        EXPECT_EQ(load_record_table((directory / "ACTION.DAT").string().c_str(), count,
                      ACTION_RECORD_COUNT, ACTION_RECORD_SIZE, table),
            TableResult::read)
            << c.file_size;
        EXPECT_EQ(count, c.want_count) << c.file_size;
        const std::size_t filled = c.want_count * ACTION_RECORD_SIZE;
        const auto ones = std::count(table, table + filled, 0x11);
        const auto zeros = std::count(table + filled, std::end(dictionaries.action_table), 0);
        EXPECT_EQ(static_cast<std::size_t>(ones), filled) << c.file_size;
        EXPECT_EQ(static_cast<std::size_t>(zeros), sizeof dictionaries.action_table - filled)
            << c.file_size;
    }
    TextDictionaries dictionaries;
    std::uint16_t count = 99;
    EXPECT_EQ(load_record_table((directory / "MISSING.DAT").string().c_str(), count,
                  ACTION_RECORD_COUNT, ACTION_RECORD_SIZE, dictionaries.action_table),
        TableResult::cannot_open);
    EXPECT_EQ(count, 0);
}
