// Code page 437, the game's character set, against Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The glyph that a code page 437 byte shows as. 0 shows as a blank.
char32_t cp437_glyph(std::uint8_t code);
// The code page 437 byte that shows as a Unicode character, or -1 when the code page lacks it.
// ASCII 32 to 126 map to themselves.
int cp437_from_unicode(char32_t character);
// The UTF-8 character at the start of `text`: its length in bytes, or 0 when no well-formed
// character starts there (an overlong form, a surrogate, a sequence cut short, an empty text).
std::size_t decode_utf8(std::string_view text, char32_t& character);
// The code page 437 form of a UTF-8 text; false when it is no UTF-8 or holds a character that the
// code page lacks.
bool cp437_of_utf8(std::string_view utf8, std::string& cp437);
// Appends the UTF-8 form of a Unicode character.
void append_utf8(std::string& out, char32_t character);
// Appends every code page 437 byte as the UTF-8 of its glyph, so that no control byte gets out
// raw.
void append_cp437_as_utf8(std::string& out, std::string_view cp437);
