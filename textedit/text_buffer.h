// The editor's text buffer: the readable form of a game text, the text in the line editor, or a
// text in the game's coded form. Whoever fills one owns it.
#pragma once

#include <cstddef>

// A text of at most 4,999 characters and its terminator.
constexpr std::size_t TEXT_WORK_BUFFER_SIZE = 5000;

struct TextBuffer {
    char bytes[TEXT_WORK_BUFFER_SIZE] = {};
};
