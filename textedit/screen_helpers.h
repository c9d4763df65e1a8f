// Small screen helpers shared by the main menu, the chooser and the line editor.
#pragma once

#include <cstdint>

// Sets the text and background colours, then clears the screen (cursor to row 1, column 1).
void clear_screen_in_colours(std::uint8_t text_color, std::uint8_t background_color);

// Writes "prompt:" on standard output and reads one line; keeps its first `limit` characters (at
// most 255) in `output`, which must hold limit + 1 bytes.
void prompt_line(const char* prompt, char* output, std::int16_t limit);

// Appends `fill` to a text shorter than `width` until it is `width` long. The buffer must hold
// width + 1 bytes.
void pad_right(char* text, char fill, std::int16_t width);

// A typed number as the standard string-to-integer rule reads it: leading blanks and tabs, an
// optional sign, decimal digits up to the first other character; no digits gives 0.
int parse_typed_number(const char* text);
