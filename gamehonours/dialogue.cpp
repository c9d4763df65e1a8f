// The shared pieces of gamehonours' screens.
#include "dialogue.h"

#include "ascii_case.h"
#include "console.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t ANSWER_CAPACITY = 256;
constexpr int NUMBER_LIMIT = 99999;

bool is_blank(char character) { return character == ' ' || character == '\t'; }

} // namespace

std::string command_line_text(int argc, const char* const* argv)
{
    std::string text;
    // An empty argument still adds its separating blank, so "a", "" and "b" give two blanks
    // between a and b.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

bool check_switch_given(std::string_view command_line)
{
    std::size_t start = 0;
    while (start < command_line.size() && command_line[start] == ' ')
        ++start;
    // Only leading blanks are skipped: " /check" matches, but a trailing blank or a second
    // argument makes the result false.
    return same_ignoring_case(command_line.substr(start), "/CHECK");
}

void use_program_colors()
{
    set_text_color(PROGRAM_TEXT_COLOR);
    set_background_color(PROGRAM_BACKGROUND_COLOR);
}

void write_line(std::string_view text)
{
    out_text(text);
    out_text("\r\n");
}

std::string signed_number_text(int value)
{
    char text[16];
    // 5 gives " 5 " and -12 gives "-12 ": the sign is written apart, so the digits come from the
    // magnitude.
    std::snprintf(text, sizeof text, "%c%d ", value < 0 ? '-' : ' ', value < 0 ? -value : value);
    return text;
}

std::string trim_blanks(std::string_view text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    // In a text of blanks alone, start reaches end here, the second loop does nothing and the
    // result is empty.
    while (start < end && is_blank(text[start]))
        ++start;
    while (end > start && is_blank(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

std::string prompt_answer(std::string_view prompt)
{
    out_text(prompt);
    out_text("? ");
    char answer[ANSWER_CAPACITY];
    const std::size_t length = read_line(answer, sizeof answer);
    return trim_blanks(std::string_view(answer, length));
}

void show_error_screen(const char* message)
{
    use_program_colors();
    clear_screen();
    set_text_position(8, 12);
    out_text(message);
    wait_key();
}

bool parse_whole_number(std::string_view text, int& value)
{
    const std::string number = trim_blanks(text);
    std::size_t at = 0;
    bool negative = false;
    if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
        negative = number[at] == '-';
        ++at;
    }
    // Nothing typed, or a sign alone, is no number; value is set only on success, so a caller's
    // value survives every refusal.
    if (at == number.size())
        return false;
    int magnitude = 0;
    for (; at < number.size(); ++at) {
        if (number[at] < '0' || number[at] > '9')
            return false;
        // Capping at each digit keeps the product below 1,000,000, so no length of input
        // overflows: 123456 becomes 99999 at its sixth digit and stays there. The loop still runs
        // to the end, so "123456x" is refused.
        magnitude = std::min(NUMBER_LIMIT, magnitude * 10 + (number[at] - '0'));
    }
    value = negative ? -magnitude : magnitude;
    return true;
}
