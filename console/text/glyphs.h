// Code page 437, the game's character set, against Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The glyph that a code page 437 byte shows as. 0 shows as a blank.
char32_t cp437_glyph(std::uint8_t code);
// The code page 437 byte that shows as a Unicode character, or -1 when the code page lacks it.
// ASCII 32 to 126 map to themselves.
int cp437_from_unicode(char32_t character);
// Appends the UTF-8 form of a Unicode character.
void append_utf8(std::string& out, char32_t character);
// Appends every code page 437 byte as the UTF-8 of its glyph, so that no control byte gets out
// raw.
void append_cp437_as_utf8(std::string& out, std::string_view cp437);
