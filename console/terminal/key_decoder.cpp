// Terminal key bytes to key codes. An escape sequence is either known (the terminal's description
// or a common form) or swallowed whole, so that no part of it is ever read as typed text.
#include "key_decoder.h"

#include "ascii_case.h"
#include "console.h"
#include "glyphs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char ESCAPE_BYTE = 27;
constexpr unsigned char DELETE_BYTE = 127;

struct CommonKey {
    const char* bytes;
    int key;
};

constexpr int extended(int scan_code) { return EXTENDED_KEY_BASE + scan_code; }

// The forms that terminals send whatever their description says: ECMA-48 and VT220 style, in
// normal and application cursor mode.
constexpr CommonKey COMMON_KEYS[] = {
    { "\x1b[A", extended(SCAN_UP) },
    { "\x1b[B", extended(SCAN_DOWN) },
    { "\x1b[C", extended(SCAN_RIGHT) },
    { "\x1b[D", extended(SCAN_LEFT) },
    { "\x1bOA", extended(SCAN_UP) },
    { "\x1bOB", extended(SCAN_DOWN) },
    { "\x1bOC", extended(SCAN_RIGHT) },
    { "\x1bOD", extended(SCAN_LEFT) },
    { "\x1b[1~", extended(SCAN_HOME) },
    { "\x1b[H", extended(SCAN_HOME) },
    { "\x1bOH", extended(SCAN_HOME) },
    { "\x1b[4~", extended(SCAN_END) },
    { "\x1b[F", extended(SCAN_END) },
    { "\x1bOF", extended(SCAN_END) },
    { "\x1b[2~", extended(SCAN_INSERT) },
    { "\x1b[3~", extended(SCAN_DELETE) },
    { "\x1b[5~", extended(SCAN_PAGE_UP) },
    { "\x1b[6~", extended(SCAN_PAGE_DOWN) },
    { "\x1bOP", extended(SCAN_F1) },
    { "\x1bOQ", extended(SCAN_F1 + 1) },
    { "\x1bOR", extended(SCAN_F1 + 2) },
    { "\x1bOS", extended(SCAN_F1 + 3) },
    { "\x1b[11~", extended(SCAN_F1) },
    { "\x1b[12~", extended(SCAN_F1 + 1) },
    { "\x1b[13~", extended(SCAN_F1 + 2) },
    { "\x1b[14~", extended(SCAN_F1 + 3) },
    { "\x1b[15~", extended(SCAN_F1 + 4) },
    { "\x1b[17~", extended(SCAN_F1 + 5) },
    { "\x1b[18~", extended(SCAN_F1 + 6) },
    { "\x1b[19~", extended(SCAN_F1 + 7) },
    { "\x1b[20~", extended(SCAN_F1 + 8) },
    { "\x1b[21~", extended(SCAN_F1 + 9) },
};

// UTF-8: the smallest code point that each length may carry, so that overlong forms are refused.
constexpr char32_t SMALLEST_OF_LENGTH[5] = { 0, 0, 0x80, 0x800, 0x10000 };

// An X10 mouse report's button and column and row, one byte each, after ESC [ M.
constexpr int MOUSE_REPORT_BYTES = 3;

bool is_parameter_byte(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool is_final_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

void push_key(int key, std::deque<int>& keys)
{
    if (key >= EXTENDED_KEY_BASE) {
        keys.push_back(EXTENDED_KEY);
        keys.push_back(key - EXTENDED_KEY_BASE);
    } else {
        keys.push_back(key);
    }
}

struct Lookup {
    int key = -1; // the key of an exact match, or -1
    bool longer = false; // a longer known sequence begins with the bytes
};

Lookup look_up(const KeyDecoder& decoder, const unsigned char* bytes, std::size_t length)
{
    Lookup found;
    const auto consider = [&](const unsigned char* known, std::size_t known_length, int key) {
        if (known_length < length || std::memcmp(known, bytes, length) != 0)
            return;
        if (known_length > length)
            found.longer = true;
        else if (found.key < 0)
            found.key = key;
    };
    for (std::size_t i = 0; i < decoder.described_count; ++i)
        consider(decoder.described[i].bytes.data(), decoder.described[i].length,
            decoder.described[i].key);
    for (const CommonKey& common : COMMON_KEYS)
        consider(reinterpret_cast<const unsigned char*>(common.bytes), std::strlen(common.bytes),
            common.key);
    return found;
}

void clear_pending(KeyDecoder& decoder)
{
    decoder.pending_length = 0;
    decoder.overlong = false;
}

// A character complete: Alt with a letter or digit gives its DOS code, Alt with anything else
// means nothing here.
void take_character(KeyDecoder& decoder, char32_t character, std::deque<int>& keys)
{
    if (decoder.alt) {
        decoder.alt = false;
        const char32_t upper = fold_to_upper(character);
        if (upper >= 'A' && upper <= 'Z')
            push_key(extended(LETTER_SCAN_CODES[upper - 'A']), keys);
        else if (character >= '1' && character <= '9')
            push_key(extended(ALT_DIGIT_SCAN_BASE + static_cast<int>(character - '1')), keys);
        else if (character == '0')
            push_key(extended(ALT_DIGIT_SCAN_BASE + 9), keys);
        return;
    }
    if (character == DELETE_BYTE || character == 8)
        keys.push_back(BACKSPACE_KEY);
    else if (character == '\n' || character == '\r')
        keys.push_back(ENTER_KEY);
    else if (character == 0)
        return;
    else if (character < 0x80)
        keys.push_back(static_cast<int>(character));
    else if (const int code = cp437_from_unicode(character); code >= 0)
        keys.push_back(code);
}

void drop_character(KeyDecoder& decoder)
{
    decoder.character_bytes_due = 0;
    decoder.alt = false;
}

// A byte with nothing begun (or after Escape, with `alt` set).
void take_fresh_byte(KeyDecoder& decoder, unsigned char byte, std::deque<int>& keys)
{
    if (byte == ESCAPE_BYTE) {
        decoder.pending[0] = byte;
        decoder.pending_length = 1;
        return;
    }
    int length = 0;
    if (byte < 0x80) {
        take_character(decoder, byte, keys);
        return;
    }
    if (byte >= 0xC2 && byte <= 0xDF)
        length = 2;
    else if (byte >= 0xE0 && byte <= 0xEF)
        length = 3;
    else if (byte >= 0xF0 && byte <= 0xF4)
        length = 4;
    if (length == 0) {
        drop_character(decoder); // a byte that no UTF-8 character begins with
        return;
    }
    decoder.character = byte & (0x7F >> length);
    decoder.character_length = length;
    decoder.character_bytes_due = length - 1;
}

void take_continuation_byte(KeyDecoder& decoder, unsigned char byte, std::deque<int>& keys)
{
    decoder.character = decoder.character << 6 | (byte & 0x3F);
    if (--decoder.character_bytes_due > 0)
        return;
    const char32_t character = decoder.character;
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    if (character < SMALLEST_OF_LENGTH[decoder.character_length] || surrogate
        || character > 0x10FFFF) {
        drop_character(decoder);
        return;
    }
    take_character(decoder, character, keys);
}

// Whether the sequence begun is whole already; it is kept only while a longer known one may
// still follow.
bool pending_is_whole(const KeyDecoder& decoder)
{
    const std::size_t length = decoder.pending_length;
    if (length < 2)
        return false;
    if (decoder.pending[1] == '[')
        return length > 2 && is_final_byte(decoder.pending[length - 1]);
    return decoder.pending[1] != 'O' || length > 2;
}

// Ends the sequence begun: a known one gives its key, a lone Escape is Escape, Escape and one
// character is Alt with it, and any other is dropped.
void finish_pending(KeyDecoder& decoder, std::deque<int>& keys)
{
    const std::size_t length = decoder.pending_length;
    const bool overlong = decoder.overlong;
    clear_pending(decoder);
    if (overlong || length == 0)
        return;
    const Lookup found = look_up(decoder, decoder.pending.data(), length);
    if (found.key >= 0) {
        push_key(found.key, keys);
    } else if (length == 1) {
        keys.push_back(ESCAPE_KEY);
    } else if (length == 2) {
        decoder.alt = true;
        take_character(decoder, decoder.pending[1], keys);
    }
}

// Escape and a character that begins no sequence.
void take_after_escape(KeyDecoder& decoder, unsigned char byte, std::deque<int>& keys)
{
    if (byte == '[' || byte == 'O') {
        decoder.pending[decoder.pending_length++] = byte;
    } else if (byte == ESCAPE_BYTE) {
        keys.push_back(ESCAPE_KEY); // the second Escape begins anew
    } else {
        clear_pending(decoder);
        decoder.alt = true;
        take_fresh_byte(decoder, byte, keys);
    }
}

void take_sequence_byte(KeyDecoder& decoder, unsigned char byte, std::deque<int>& keys)
{
    const std::size_t length = decoder.pending_length;
    if (!decoder.overlong && length < LONGEST_KEY_SEQUENCE) {
        decoder.pending[length] = byte;
        const Lookup found = look_up(decoder, decoder.pending.data(), length + 1);
        if (found.key >= 0 && !found.longer) {
            clear_pending(decoder);
            push_key(found.key, keys);
            return;
        }
        if (found.key >= 0 || found.longer) {
            decoder.pending_length = length + 1;
            return;
        }
    }
    if (pending_is_whole(decoder) || look_up(decoder, decoder.pending.data(), length).key >= 0) {
        finish_pending(decoder, keys);
        take_fresh_byte(decoder, byte, keys);
        return;
    }
    if (length == 1) {
        take_after_escape(decoder, byte, keys);
        return;
    }
    const bool control_sequence = decoder.pending[1] == '[';
    if (control_sequence && is_parameter_byte(byte)) {
        if (length < LONGEST_KEY_SEQUENCE)
            decoder.pending_length = length + 1;
        else
            decoder.overlong = true;
        return;
    }
    if (is_final_byte(byte) || (!control_sequence && byte >= 0x20 && byte < DELETE_BYTE)) {
        // ESC [ M that the terminal's description gives no key begins a mouse report.
        if (control_sequence && length == 2 && byte == 'M')
            decoder.mouse_bytes_due = MOUSE_REPORT_BYTES;
        clear_pending(decoder); // a sequence this console does not know, swallowed whole
        return;
    }
    // A byte that no sequence holds: what came before it is cut short, and the byte is a key.
    finish_pending(decoder, keys);
    take_fresh_byte(decoder, byte, keys);
}

} // namespace

bool describe_key(KeyDecoder& decoder, std::string_view bytes, int key)
{
    if (decoder.described_count == decoder.described.size() || bytes.size() < 2
        || bytes.size() > LONGEST_KEY_SEQUENCE || bytes[0] != '\x1b')
        return false;
    const bool printable = std::all_of(
        bytes.begin() + 1, bytes.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
    if (!printable)
        return false;
    KeySequence& sequence = decoder.described[decoder.described_count++];
    std::memcpy(sequence.bytes.data(), bytes.data(), bytes.size());
    sequence.length = bytes.size();
    sequence.key = key;
    return true;
}

void decode_key_byte(KeyDecoder& decoder, unsigned char byte, std::deque<int>& keys)
{
    if (decoder.mouse_bytes_due > 0) {
        --decoder.mouse_bytes_due;
        return;
    }
    if (decoder.character_bytes_due > 0) {
        if (byte >= 0x80 && byte <= 0xBF) {
            take_continuation_byte(decoder, byte, keys);
            return;
        }
        drop_character(decoder); // cut short: the byte is taken as it stands
    }
    if (decoder.pending_length > 0)
        take_sequence_byte(decoder, byte, keys);
    else
        take_fresh_byte(decoder, byte, keys);
}

void decode_key_pause(KeyDecoder& decoder, std::deque<int>& keys)
{
    decoder.mouse_bytes_due = 0;
    if (decoder.character_bytes_due > 0)
        drop_character(decoder);
    finish_pending(decoder, keys);
}

bool key_decoder_waiting(const KeyDecoder& decoder)
{
    return decoder.pending_length > 0 || decoder.character_bytes_due > 0
        || decoder.mouse_bytes_due > 0;
}
