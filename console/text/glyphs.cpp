// Code page 437 against Unicode.
#include "glyphs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Glyphs of the bytes 0 to 31 and 127 to 255, sixteen bytes a row; 32 to 126 are ASCII.
// clang-format off
constexpr char32_t LOW_GLYPHS[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Indexed by the code less 127: byte 130 is entry 3, é.
constexpr char32_t HIGH_GLYPHS[129] = {
    U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// clang-format on

struct Reverse {
    char32_t character;
    std::uint8_t code;
};

// Every glyph but the blank of byte 0, sorted by character for lookup.
std::array<Reverse, 255> make_reverse_table()
{
    // Code 1 goes to slot 0 and code 255 to slot 254. Byte 0 is left out because it shares the
    // blank with byte 32; with both in the table, a typed space could be looked up as 0.
    std::array<Reverse, 255> table {};
    for (int code = 1; code < 256; ++code)
        table[code - 1]
            = { cp437_glyph(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code) };
    std::sort(table.begin(), table.end(),
        [](const Reverse& a, const Reverse& b) { return a.character < b.character; });
    return table;
}

}

char32_t cp437_glyph(std::uint8_t code)
{
    if (code < 32)
        return LOW_GLYPHS[code];
    if (code < 127)
        return code;
    return HIGH_GLYPHS[code - 127];
}

int cp437_from_unicode(char32_t character)
{
    // Built and sorted at the first call, then shared by later ones.
    static const std::array<Reverse, 255> table = make_reverse_table();
    auto found = std::lower_bound(table.begin(), table.end(), character,
        [](const Reverse& entry, char32_t wanted) { return entry.character < wanted; });
    // lower_bound gives the first entry not below the character, which may be a different one, so
    // equality is checked. The euro sign has no entry and gives -1; so does a line feed, because
    // byte 10 is listed under its glyph ◙.
    if (found == table.end() || found->character != character)
        return -1;
    return found->code;
}

void append_utf8(std::string& out, char32_t character)
{
    auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    const unsigned c = static_cast<unsigned>(character);
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        // The shift binds tighter than the bitwise or, so this is 0xC0 | (c >> 6). For é, U+00E9,
        // the two bytes are C3 A9.
        put(0xC0 | c >> 6);
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The top 4 bits, then 6 and 6: ░, U+2591, becomes E2 96 91.
        put(0xE0 | c >> 12);
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18);
        put(0x80 | (c >> 12 & 0x3F));
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// Code page 437's blank to tilde are ASCII's, and so their own UTF-8: a run of them is copied
// whole, which is most of a report's text.
void append_cp437_as_utf8(std::string& out, std::string_view cp437)
{
    // Bytes from 128 up fail this test whether char is signed or not: as negative values they are
    // below the blank, as positive ones above the tilde.
    const auto is_ascii = [](char byte) { return byte >= ' ' && byte <= '~'; };
    for (auto at = cp437.begin(); at != cp437.end();) {
        const auto run_end = std::find_if_not(at, cp437.end(), is_ascii);
        out.append(at, run_end);
        // Without this, a text that ends in an ASCII run would have its end iterator read below.
        if (run_end == cp437.end())
            break;
        append_utf8(out, cp437_glyph(static_cast<std::uint8_t>(*run_end)));
        at = run_end + 1;
    }
}

std::size_t decode_utf8(std::string_view text, char32_t& character)
{
    if (text.empty())
        return 0;
    const auto byte = [&text](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    const std::uint8_t first = byte(0);
    std::size_t length = 0;
    // The lowest character that needs this many bytes; a lower result is an overlong form. Lead
    // bytes 80 to C1 and F5 to FF match no branch, so the length stays 0.
    char32_t smallest = 0;
    if (first < 0x80)
        length = 1;
    else if (first >= 0xC2 && first <= 0xDF)
        length = 2, smallest = 0x80, character = first & 0x1F;
    else if (first >= 0xE0 && first <= 0xEF)
        length = 3, smallest = 0x800, character = first & 0x0F;
    else if (first >= 0xF0 && first <= 0xF4)
        length = 4, smallest = 0x10000, character = first & 0x07;
    // Checked before the loop so that the continuation bytes read there lie within the text. When
    // 0 is returned, `character` may already hold part of a value, so callers go by the length.
    if (length == 0 || length > text.size())
        return 0;
    if (length == 1) {
        character = first;
        return 1;
    }
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds 6 bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        character = character << 6 | (byte(at) & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused here; ED A0 80 gives the surrogate D800
    // and is refused too.
    if (character < smallest || character > 0x10FFFF
        || (character >= 0xD800 && character <= 0xDFFF))
        return 0;
    return length;
}

bool cp437_of_utf8(std::string_view utf8, std::string& cp437)
{
    // Cleared first, so `utf8` must not be a view of this same string. On failure it keeps the
    // characters converted before the bad one.
    cp437.clear();
    while (!utf8.empty()) {
        char32_t character = 0;
        const std::size_t length = decode_utf8(utf8, character);
        // Malformed input becomes -1 without a lookup, and the return below then keeps the loop
        // from repeating with nothing removed.
        const int code = length == 0 ? -1 : cp437_from_unicode(character);
        if (code < 0)
            return false;
        cp437 += static_cast<char>(code);
        utf8.remove_prefix(length);
    }
    return true;
}
