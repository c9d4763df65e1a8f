/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, first by known
 * pairs and then over the whole range, and the UTF-8 encoding of one character of each length.
 */
#include "glyphs.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp437Glyph, KnownGlyphs)
{
    struct Case {
        std::uint8_t code;
        char32_t glyph;
    };
    const Case cases[] = {
        { 0x00, U' ' },
        { 0x01, U'\u263A' },
        { 0x1B, U'\u2190' },
        { 'A', U'A' },
        { 0x7F, U'\u2302' },
        { 0x82, U'\u00E9' },
        { 0xB3, U'\u2502' },
        { 0xC4, U'\u2500' },
        { 0xDA, U'\u250C' },
        { 0xD9, U'\u2518' },
        { 0xE1, U'\u00DF' },
        { 0xFE, U'\u25A0' },
        { 0xFF, U'\u00A0' },
    };
    // The cast prints the code as a number; a std::uint8_t would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(cp437_glyph(c.code), c.glyph) << int(c.code);
}

TEST(Cp437Glyph, EveryByteHasItsOwnPrintableGlyph)
{
    std::set<char32_t> seen;
    // Starts at 1 because byte 0 shows as a space, which byte 0x20 already owns.
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = cp437_glyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && !(glyph >= 0x80 && glyph < 0xA0)) << code;
        EXPECT_TRUE(seen.insert(glyph).second) << code;
        EXPECT_EQ(cp437_from_unicode(glyph), code);
    }
}

TEST(Cp437FromUnicode, CharactersOutsideTheCodePageHaveNoByte)
{
    EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);
    EXPECT_EQ(cp437_from_unicode(U'\u00F8'), -1);
    EXPECT_EQ(cp437_from_unicode(U'\u00E9'), 130);
}

TEST(AppendUtf8, EncodesEveryLength)
{
    std::string out;
    append_utf8(out, U'A');
    append_utf8(out, U'\u00E9');
    append_utf8(out, U'\u250C');
    append_utf8(out, U'\U0001F3D2');
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x94\x8C\xF0\x9F\x8F\x92");
}
