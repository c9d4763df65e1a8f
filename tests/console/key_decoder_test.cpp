#include "key_decoder.h"

#include "console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> feed(KeyDecoder& decoder, const std::string& bytes)
{
    std::deque<int> keys;
    for (char byte : bytes)
        decode_key_byte(decoder, static_cast<unsigned char>(byte), keys);
    return { keys.begin(), keys.end() };
}

std::vector<int> pause(KeyDecoder& decoder)
{
    std::deque<int> keys;
    decode_key_pause(decoder, keys);
    return { keys.begin(), keys.end() };
}

struct Case {
    std::string bytes;
    std::vector<int> keys; // the codes given before any pause
    std::vector<int> after_pause; // and those that a pause at the end gives
};

// Feeds each case's bytes, then a pause. In a table of keys cut short the decoder waits for more
// before the pause, in any other it waits for nothing.
void expect_cases(KeyDecoder& decoder, const std::vector<Case>& cases, bool cut_short = false)
{
    for (const Case& c : cases) {
        EXPECT_EQ(feed(decoder, c.bytes), c.keys) << testing::PrintToString(c.bytes);
        EXPECT_EQ(key_decoder_waiting(decoder), cut_short) << testing::PrintToString(c.bytes);
        EXPECT_EQ(pause(decoder), c.after_pause) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(key_decoder_waiting(decoder)) << testing::PrintToString(c.bytes);
    }
}

}

TEST(KeyDecoder, TakesCharactersAndTheCommonFormsOfTheSpecialKeys)
{
    const std::vector<Case> cases = {
        { "a~ 9", { 'a', '~', ' ', '9' }, {} },
        { "\r\n\x7f\b\t", { 13, 13, 8, 8, 9 }, {} },
        { std::string("\0x", 2), { 'x' }, {} },
        { "\xc3\xa9\xe2\x94\x82", { 130, 179 }, {} }, // é and │ in code page 437
        { "\xe2\x82\xac", {}, {} }, // € is not in code page 437
        { "\x1b[1~\x1b[4~\x1b[H\x1b[F\x1bOH\x1bOF",
            { 0, SCAN_HOME, 0, SCAN_END, 0, SCAN_HOME, 0, SCAN_END, 0, SCAN_HOME, 0, SCAN_END },
            {} },
        { "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
            { 0, SCAN_INSERT, 0, SCAN_DELETE, 0, SCAN_PAGE_UP, 0, SCAN_PAGE_DOWN }, {} },
        { "\x1b[A\x1bOB\x1b[C\x1bOD", { 0, 72, 0, 80, 0, 77, 0, 75 }, {} },
        { "\x1bOP\x1b[15~\x1b[21~", { 0, 59, 0, 63, 0, 68 }, {} },
    };
    KeyDecoder decoder;
    expect_cases(decoder, cases);
}

TEST(KeyDecoder, SwallowsMouseReportsWhole)
{
    const std::vector<Case> cases = {
        { "\x1b[M !!x", { 'x' }, {} }, // X10: ESC [ M, then button, column and row
        { "\x1b[M\xff\xc3\x80x", { 'x' }, {} }, // bytes of any value
        { "\x1b[M\x1b[Ax", { 'x' }, {} }, // even those that begin a key
        { "\x1b[<0;10;5M\x1b[<0;10;5mx", { 'x' }, {} }, // SGR reports
        { "\x1b[0;10;5Mx", { 'x' }, {} }, // and urxvt's
    };
    KeyDecoder decoder;
    expect_cases(decoder, cases);
    // A report cut short waits for its bytes; a pause drops it.
    expect_cases(decoder, { { "\x1b[M !", {}, {} } }, true);
    EXPECT_EQ(feed(decoder, "y"), std::vector<int> { 'y' });
}

TEST(KeyDecoder, TakesEscBracketMAsTheKeyThatTheDescriptionGivesIt)
{
    KeyDecoder decoder;
    ASSERT_TRUE(describe_key(decoder, "\x1b[M", EXTENDED_KEY_BASE + SCAN_F1));
    expect_cases(decoder, { { "\x1b[M !", { 0, SCAN_F1, ' ', '!' }, {} } });
}

TEST(KeyDecoder, SwallowsUnknownSequencesWhole)
{
    const std::vector<Case> cases = {
        { "\x1b[1;5Ax", { 'x' }, {} }, // Ctrl+Up
        { "\x1b[99~x", { 'x' }, {} },
        { "\x1b[200~x", { 'x' }, {} },
        { "\x1bOxy", { 'y' }, {} }, // SS3 takes one character
        { "\x1b[[Ax", { 'A', 'x' }, {} }, // without a description, ESC [ [ ends at the second [
        { "\x1b[" + std::string(500, '1') + "~x", { 'x' }, {} }, // longer than is kept
        { "\x1b[12\ra", { 13, 'a' }, {} }, // cut short by a byte that no sequence holds
        { "\x1b[1\x1b[A", { 0, SCAN_UP }, {} },
    };
    KeyDecoder decoder;
    expect_cases(decoder, cases);
}

TEST(KeyDecoder, GivesAltWithALetterOrDigitItsDosCode)
{
    const std::vector<Case> cases = {
        { "\x1bx\x1bX\x1b"
          "a\x1bz\x1bq",
            { 0, 45, 0, 45, 0, 30, 0, 44, 0, 16 }, {} },
        { "\x1b"
          "1\x1b"
          "9\x1b"
          "0",
            { 0, 120, 0, 128, 0, 129 }, {} },
        { "\x1b.\x1b\r\x1b\xc3\xa9z", { 'z' }, {} }, // Alt with anything else means nothing
    };
    KeyDecoder decoder;
    expect_cases(decoder, cases);
}

TEST(KeyDecoder, EndsWhatWasCutShortAtAPause)
{
    const std::vector<Case> cases = {
        { "\x1b", {}, { 27 } },
        { "\x1b\x1b", { 27 }, { 27 } },
        { "\x1b[", {}, {} },
        { "\x1b[4", {}, {} },
        { "\x1b[1;5", {}, {} },
        { "\x1b[" + std::string(40, '2'), {}, {} },
        { "\xc3", {}, {} },
        { "\xf0\x9f", {}, {} },
        { "\x1b\xc3", {}, {} },
        { "\x1bO", {}, { 0, 24 } }, // Alt+Shift+O, known only once no more comes
        { "a\x1b", { 'a' }, { 27 } },
    };
    KeyDecoder decoder;
    expect_cases(decoder, cases, true);
    // What follows a pause is a key of its own.
    EXPECT_EQ(feed(decoder, "\x1b"), std::vector<int> {});
    EXPECT_EQ(pause(decoder), std::vector<int> { 27 });
    EXPECT_EQ(feed(decoder, "[4~"), (std::vector<int> { '[', '4', '~' }));
}

TEST(KeyDecoder, DropsBytesThatAreNoUtf8)
{
    const std::vector<Case> cases = {
        { "\x80\xbf\xff\xc0\xaf"
          "a",
            { 'a' }, {} },
        { "\xe0\x80\x80"
          "b",
            { 'b' }, {} }, // an overlong form
        { "\xed\xa0\x80"
          "c",
            { 'c' }, {} }, // a surrogate
        { "\xf4\x90\x80\x80"
          "d",
            { 'd' }, {} }, // past U+10FFFF
        { "\xc3"
          "e\xc3\x1b[A",
            { 'e', 0, SCAN_UP }, {} }, // a character cut short by another
    };
    KeyDecoder decoder;
    expect_cases(decoder, cases);
}

TEST(KeyDecoder, TheTerminalsDescriptionComesFirst)
{
    KeyDecoder decoder;
    EXPECT_TRUE(describe_key(decoder, "\x1b[[A", EXTENDED_KEY_BASE + SCAN_F1)); // Linux console
    EXPECT_TRUE(describe_key(decoder,
        "\x1b"
        "A",
        EXTENDED_KEY_BASE + SCAN_UP)); // VT52
    EXPECT_TRUE(describe_key(decoder, "\x1b[H", EXTENDED_KEY_BASE + SCAN_END));
    EXPECT_FALSE(describe_key(decoder, "\x7f", BACKSPACE_KEY));
    EXPECT_FALSE(describe_key(decoder, "\x1b", ESCAPE_KEY));
    EXPECT_FALSE(describe_key(decoder, "\x1b\x1b[A", ESCAPE_KEY));
    EXPECT_FALSE(describe_key(decoder, "\x1b[" + std::string(LONGEST_KEY_SEQUENCE, '1'), 0));
    const std::vector<Case> cases = {
        { "\x1b[[A\x1b"
          "A\x1b[H\x1b[A",
            { 0, SCAN_F1, 0, SCAN_UP, 0, SCAN_END, 0, SCAN_UP }, {} },
        { "\x1b[[Zx", { 'Z', 'x' }, {} },
    };
    expect_cases(decoder, cases);
    EXPECT_EQ(feed(decoder, "\x1b[["), std::vector<int> {});
    EXPECT_TRUE(key_decoder_waiting(decoder));
    EXPECT_EQ(pause(decoder), std::vector<int> {});
}

TEST(KeyDecoder, ADescriptionTableThatIsFullTakesNoMore)
{
    KeyDecoder decoder;
    for (std::size_t i = 0; i < MOST_DESCRIBED_KEYS; ++i)
        EXPECT_TRUE(describe_key(decoder, "\x1b[9" + std::to_string(i) + "~", 'a'));
    EXPECT_FALSE(describe_key(decoder, "\x1b[8~", 'b'));
    EXPECT_EQ(feed(decoder, "\x1b[931~\x1b[8~"), std::vector<int> { 'a' });
}

TEST(KeyDecoder, TheLongestKnownSequenceWins)
{
    KeyDecoder decoder;
    ASSERT_TRUE(describe_key(decoder, "\x1b[1", EXTENDED_KEY_BASE + SCAN_F1));
    const std::vector<Case> cases = {
        { "\x1b[1~", { 0, SCAN_HOME }, {} },
        { "\x1b[1x", { 0, SCAN_F1, 'x' }, {} },
    };
    expect_cases(decoder, cases);
    EXPECT_EQ(feed(decoder, "\x1b[1"), std::vector<int> {});
    EXPECT_EQ(pause(decoder), (std::vector<int> { 0, SCAN_F1 }));
}
