/*
 * Writes the sample files into a scratch directory, loads them back through the program's own
 * readers and expands each catalogue entry from the result. The token strings, the words and the
 * action records all have to be in `dictionaries` before the first text is expanded.
 */
#include "catalogue.h"
#include "dictionaries.h"
#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(TextEditSamples, GiveAPlayByPlayTextForEveryCatalogueNumber)
{
    ScratchDirectory directory;
    ASSERT_EQ(write_textedit_samples(directory.path().string()), 0);
    const std::string tokens = read_file(directory / "TXTTOK.DAT");
    TextDictionaries dictionaries;
    ASSERT_EQ(use_text_dictionaries(dictionaries, tokens, read_file(directory / "TXTWRD.DAT")),
        DictionariesResult::loaded);
    std::uint16_t count = 0;
    load_record_table((directory / "ACTION.DAT").string().c_str(), count, ACTION_RECORD_COUNT,
        ACTION_RECORD_SIZE, dictionaries.action_table);
    EXPECT_EQ(count, ACTION_RECORD_COUNT);

    bool tab = false;
    bool high_byte = false;
    TextBuffer expansion;
    // `tab` and `high_byte` gather over the whole catalogue, so one text with a tab and one with a
    // byte above 127 are enough. The length and the space are asked of each text.
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        expand_game_text(dictionaries, text_item(slot).number, expansion);
        const std::string text = expansion.bytes;
        EXPECT_GE(text.size(), 20u) << text_item(slot).number;
        EXPECT_NE(text.find(' '), std::string::npos) << text_item(slot).number;
        tab = tab || text.find('\t') != std::string::npos;
        high_byte = high_byte || std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) > 127;
        });
    }
    EXPECT_TRUE(tab);
    EXPECT_TRUE(high_byte);
    // Words, placeholders and literal runs all occur in the token strings.
    EXPECT_NE(tokens.find('\x01'), std::string::npos);
    EXPECT_NE(tokens.find('\x02'), std::string::npos);
    EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(),
        [](char c) { return static_cast<unsigned char>(c) >= FIRST_WORD_CODE; }));

    // The size is asserted before bytes 451 and 452 are read, since a shorter string would not
    // hold them.
    const std::string league = read_file(directory / "LEAGUE.DAT");
    ASSERT_EQ(league.size(), 457u);
    EXPECT_EQ(league[451], 15);
    EXPECT_EQ(league[452], 1);
    EXPECT_FALSE(std::filesystem::exists(directory / "XTRATEXT.DAT"));
}
