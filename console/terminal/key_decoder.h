// The bytes that a terminal sends for its keys, turned into the console's key codes: UTF-8
// characters, escape sequences of the special keys, Alt with a letter or digit. Pure: the
// terminal device feeds it the bytes it reads and says when no byte came within the wait.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

// How long the device waits for the rest of a key that has begun: after this, a lone Escape is
// Escape and a sequence or character cut short is dropped.
constexpr int KEY_WAIT_MS = 50;

// The longest escape sequence that is kept to be matched; a longer one is still swallowed whole.
constexpr std::size_t LONGEST_KEY_SEQUENCE = 16;
constexpr std::size_t MOST_DESCRIBED_KEYS = 32;

// The scan codes of A to Z, which DOS gave with Alt and a letter; the Windows console's keys use
// them too.
constexpr std::uint8_t LETTER_SCAN_CODES[26] = { 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44 };
// Alt+1 to Alt+9 are 120 to 128, Alt+0 is 129.
constexpr int ALT_DIGIT_SCAN_BASE = 120;

// A key is given as a plain code (0 to 255) or, for an extended key, EXTENDED_KEY_BASE plus its
// scan code.
struct KeySequence {
    std::array<unsigned char, LONGEST_KEY_SEQUENCE> bytes {};
    std::size_t length = 0;
    int key = 0;
};

struct KeyDecoder {
    // The keys of the terminal's own description, matched before the common forms.
    std::array<KeySequence, MOST_DESCRIBED_KEYS> described {};
    std::size_t described_count = 0;
    // The escape sequence begun, as far as it is kept.
    std::array<unsigned char, LONGEST_KEY_SEQUENCE> pending {};
    std::size_t pending_length = 0;
    // A control sequence longer than `pending` holds, swallowed up to its final byte.
    bool overlong = false;
    // Escape followed by a character: Alt and that character.
    bool alt = false;
    // The bytes of an X10 mouse report (ESC [ M and three bytes of any value) still to come,
    // swallowed: a terminal that an earlier program left reporting the mouse sends them.
    int mouse_bytes_due = 0;
    // A UTF-8 character begun: its bits so far, its length and the bytes still to come.
    char32_t character = 0;
    int character_length = 0;
    int character_bytes_due = 0;
};

// Adds a key of the terminal's description. Only a sequence that begins with Escape and fits is
// taken; false for any other, and when the table is full.
bool describe_key(KeyDecoder& decoder, std::string_view bytes, int key);
// Takes one byte from the terminal and appends the codes of every key it completes: an extended
// key as EXTENDED_KEY and its scan code.
void decode_key_byte(KeyDecoder& decoder, unsigned char byte, std::deque<int>& keys);
// No byte came within KEY_WAIT_MS: ends what has begun. A lone Escape is Escape, Escape and a
// letter or digit is Alt with it, and anything else cut short is dropped.
void decode_key_pause(KeyDecoder& decoder, std::deque<int>& keys);
// True while a key has begun and the device is to wait KEY_WAIT_MS for the rest.
bool key_decoder_waiting(const KeyDecoder& decoder);
