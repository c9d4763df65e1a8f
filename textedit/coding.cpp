// A user's text in the game's token form: placeholders become their codes, everything else goes
// into literal runs. No dictionary words are used.
#include "ascii_case.h"
#include "dictionaries.h"
#include "extra_text_store.h"

#include <cstdio>
#include <cstring>

namespace {

// The first place where the pattern stands, ignoring the case of A to Z.
std::size_t find_folded(
    const char* text, std::size_t length, const char* pattern, std::size_t pattern_length)
{
    const std::string_view wanted(pattern, pattern_length);
    for (std::size_t at = 0; at + pattern_length <= length; ++at)
        if (same_ignoring_case(std::string_view(text + at, pattern_length), wanted))
            return at;
    return length;
}

// Replaces every "<name>" of the placeholder by a literal run's close, its code and a reopening.
void code_placeholder(char* text, std::size_t& length, int placeholder)
{
    char pattern[16];
    const auto pattern_length = static_cast<std::size_t>(
        std::snprintf(pattern, sizeof pattern, "<%s>", PLACEHOLDER_NAMES[placeholder]));
    for (;;) {
        const std::size_t at = find_folded(text, length, pattern, pattern_length);
        if (at == length)
            return;
        text[at] = static_cast<char>(LITERAL_RUN);
        text[at + 1] = static_cast<char>(FIRST_PLACEHOLDER_CODE + placeholder);
        text[at + 2] = static_cast<char>(LITERAL_RUN);
        std::memmove(text + at + 3, text + at + pattern_length, length - at - pattern_length + 1);
        length -= pattern_length - 3;
    }
}

void remove_empty_literal_runs(char* text, std::size_t& length)
{
    std::size_t at = 0;
    while (at + 1 < length) {
        if (text[at] == LITERAL_RUN && text[at + 1] == LITERAL_RUN) {
            std::memmove(text + at, text + at + 2, length - at - 1);
            length -= 2;
        } else
            ++at;
    }
}

}

const char* ExtraTextStore::encode(std::int16_t text_number, TextBuffer& coded) const
{
    const int slot = find_text_item(text_number);
    if (slot == NO_TEXT_ITEM || !texts[slot])
        return nullptr;
    // Two run marks and the terminator go around the text; a longer text is cut to fit.
    char* text = coded.bytes;
    const std::size_t text_length = strnlen(texts[slot].get(), TEXT_WORK_BUFFER_SIZE - 3);
    text[0] = static_cast<char>(LITERAL_RUN);
    std::memcpy(text + 1, texts[slot].get(), text_length);
    text[text_length + 1] = static_cast<char>(LITERAL_RUN);
    text[text_length + 2] = '\0';
    std::size_t length = text_length + 2;
    for (int placeholder = 0; placeholder < PLACEHOLDER_COUNT; ++placeholder)
        code_placeholder(text, length, placeholder);
    remove_empty_literal_runs(text, length);
    return text;
}
