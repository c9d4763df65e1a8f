// The screen helpers, all on top of the console.
#include "screen_helpers.h"

#include "console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The longest answer kept; prompt_line's own buffer has one byte more for the terminator.
constexpr std::size_t LONGEST_ANSWER = 255;

}

void clear_screen_in_colours(std::uint8_t text_color, std::uint8_t background_color)
{
    set_text_color(text_color);
    set_background_color(background_color);
    clear_screen();
}

void prompt_line(const char* prompt, char* output, std::int16_t limit)
{
    write_standard_output(prompt);
    write_standard_output(':');
    char line[LONGEST_ANSWER + 1];
    const std::size_t length = read_line(line, sizeof line);
    // A negative limit counts as 0, so even then output gets its terminator and nothing else.
    const std::size_t kept
        = std::min({ length, LONGEST_ANSWER, static_cast<std::size_t>(std::max<int>(limit, 0)) });
    std::memcpy(output, line, kept);
    output[kept] = '\0';
}

void pad_right(char* text, char fill, std::int16_t width)
{
    const std::size_t length = std::strlen(text);
    // The test for a width of 0 or less comes first, since the cast would turn a negative width
    // into a huge one.
    if (width <= 0 || length >= static_cast<std::size_t>(width))
        return;
    std::memset(text + length, fill, width - length);
    text[width] = '\0';
}

int parse_typed_number(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long value = 0;
    // Further digits are passed over once the value has nine, so it cannot overflow: 12345678901
    // gives 123456789.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value < 100000000)
            value = value * 10 + (*text - '0');
    return static_cast<int>(negative ? -value : value);
}
