// Windows console key events to key codes. A key gives what the same key gives through a terminal
// on Linux (key_decoder.cpp): special keys as DOS scan codes, but not with Shift, Ctrl or Alt,
// whose sequences the Linux decoder swallows; Alt with a letter or digit as its DOS code;
// characters in code page 437.
#include "windows_keys.h"

#include "ascii_case.h"
#include "console.h"
#include "glyphs.h"
#include "key_decoder.h"

namespace {

constexpr std::uint32_t ALT_KEYS = KEY_STATE_LEFT_ALT | KEY_STATE_RIGHT_ALT;
constexpr std::uint32_t CTRL_KEYS = KEY_STATE_LEFT_CTRL | KEY_STATE_RIGHT_CTRL;

constexpr char16_t DELETE_CHARACTER = 127;
constexpr char16_t CTRL_C = 3;

struct SpecialKey {
    std::uint16_t virtual_key;
    int scan_code;
};

// The keys without a character. The keypad's, without NumLock, come as these same keys; with
// NumLock they come as digits.
constexpr SpecialKey SPECIAL_KEYS[] = {
    { VIRTUAL_KEY_UP, SCAN_UP },
    { VIRTUAL_KEY_DOWN, SCAN_DOWN },
    { VIRTUAL_KEY_LEFT, SCAN_LEFT },
    { VIRTUAL_KEY_RIGHT, SCAN_RIGHT },
    { VIRTUAL_KEY_HOME, SCAN_HOME },
    { VIRTUAL_KEY_END, SCAN_END },
    { VIRTUAL_KEY_PRIOR, SCAN_PAGE_UP },
    { VIRTUAL_KEY_NEXT, SCAN_PAGE_DOWN },
    { VIRTUAL_KEY_INSERT, SCAN_INSERT },
    { VIRTUAL_KEY_DELETE, SCAN_DELETE },
};

// The keys whose character, when the console gives none, is known all the same.
struct PlainKey {
    std::uint16_t virtual_key;
    char16_t character;
};

constexpr PlainKey PLAIN_KEYS[] = {
    { VIRTUAL_KEY_RETURN, ENTER_KEY },
    { VIRTUAL_KEY_BACK, BACKSPACE_KEY },
    { VIRTUAL_KEY_TAB, TAB_KEY },
    { VIRTUAL_KEY_ESCAPE, ESCAPE_KEY },
};

// The scan code of a special key or F1 to F10; -1 for any other key.
int special_scan_code(std::uint16_t virtual_key)
{
    for (const SpecialKey& special : SPECIAL_KEYS)
        if (special.virtual_key == virtual_key)
            return special.scan_code;
    if (virtual_key >= VIRTUAL_KEY_F1 && virtual_key < VIRTUAL_KEY_F11)
        return SCAN_F1 + (virtual_key - VIRTUAL_KEY_F1);
    return -1;
}

bool is_modifier(std::uint16_t virtual_key)
{
    switch (virtual_key) {
    case VIRTUAL_KEY_SHIFT:
    case VIRTUAL_KEY_CONTROL:
    case VIRTUAL_KEY_MENU:
    case VIRTUAL_KEY_CAPITAL:
    case VIRTUAL_KEY_NUMLOCK:
    case VIRTUAL_KEY_SCROLL:
    case VIRTUAL_KEY_LEFT_WINDOWS:
    case VIRTUAL_KEY_RIGHT_WINDOWS:
        return true;
    default:
        return virtual_key >= VIRTUAL_KEY_LEFT_SHIFT && virtual_key <= VIRTUAL_KEY_RIGHT_MENU;
    }
}

bool is_letter_key(std::uint16_t virtual_key) { return virtual_key >= 'A' && virtual_key <= 'Z'; }

bool is_digit_key(std::uint16_t virtual_key) { return virtual_key >= '0' && virtual_key <= '9'; }

bool is_keypad_digit_key(std::uint16_t virtual_key)
{
    return virtual_key >= VIRTUAL_KEY_NUMPAD0 && virtual_key <= VIRTUAL_KEY_NUMPAD0 + 9;
}

void push_extended(int scan_code, std::deque<int>& keys)
{
    keys.push_back(EXTENDED_KEY);
    keys.push_back(scan_code);
}

// A character typed without Alt, taken as the Linux decoder takes it. Half of a surrogate pair
// is dropped: a character beyond the first 65,536 has no byte in code page 437.
void take_character(char16_t character, std::deque<int>& keys)
{
    if (character == DELETE_CHARACTER || character == BACKSPACE_KEY)
        keys.push_back(BACKSPACE_KEY);
    else if (character == '\n' || character == '\r')
        keys.push_back(ENTER_KEY);
    else if (character == 0 || (character >= 0xD800 && character <= 0xDFFF))
        return;
    else if (character < 0x80)
        keys.push_back(character);
    else if (const int code = cp437_from_unicode(character); code >= 0)
        keys.push_back(code);
}

// Alt with a letter or digit is its DOS code; the character decides, as on Linux, and the key
// where the console gives no character. Alt with the keypad's digits makes up a character by its
// number, which comes when Alt is let go.
void take_alt_key(const WindowsKeyEvent& event, std::deque<int>& keys)
{
    if (is_keypad_digit_key(event.virtual_key))
        return;
    char16_t character = fold_to_upper(event.character);
    if (character == 0 && is_letter_key(event.virtual_key))
        character = event.virtual_key;
    if (character == 0 && is_digit_key(event.virtual_key)
        && (event.control_state & KEY_STATE_SHIFT) == 0)
        character = event.virtual_key;
    if (character >= 'A' && character <= 'Z')
        push_extended(LETTER_SCAN_CODES[character - 'A'], keys);
    else if (character >= '1' && character <= '9')
        push_extended(ALT_DIGIT_SCAN_BASE + (character - '1'), keys);
    else if (character == '0')
        push_extended(ALT_DIGIT_SCAN_BASE + 9, keys);
}

} // namespace

void decode_windows_key(const WindowsKeyEvent& event, std::deque<int>& keys)
{
    if (!event.key_down) {
        // The character made up with Alt and the keypad's digits.
        if (event.virtual_key == VIRTUAL_KEY_MENU)
            take_character(event.character, keys);
        return;
    }
    if (is_modifier(event.virtual_key))
        return;
    const bool alt = (event.control_state & ALT_KEYS) != 0;
    const bool ctrl = (event.control_state & CTRL_KEYS) != 0;
    const bool shift = (event.control_state & KEY_STATE_SHIFT) != 0;
    if (alt && ctrl) {
        // AltGr, which the console reports as Right Alt and Left Ctrl, and Ctrl+Alt type the
        // characters of the keyboard's third level; with anything else they mean nothing.
        if (event.character >= ' ')
            take_character(event.character, keys);
        return;
    }
    if (alt) {
        take_alt_key(event, keys);
        return;
    }
    if (const int scan_code = special_scan_code(event.virtual_key); scan_code >= 0) {
        if (!ctrl && !shift)
            push_extended(scan_code, keys);
        return;
    }
    if (event.virtual_key == VIRTUAL_KEY_TAB && shift)
        return; // back-tab, a sequence that Linux swallows too
    if (ctrl && is_letter_key(event.virtual_key)) {
        take_character(static_cast<char16_t>(event.virtual_key - 'A' + 1), keys);
        return;
    }
    char16_t character = event.character;
    if (character == 0 && !ctrl)
        for (const PlainKey& plain : PLAIN_KEYS)
            if (plain.virtual_key == event.virtual_key)
                character = plain.character;
    take_character(character, keys);
}

bool windows_key_interrupts(const WindowsKeyEvent& event)
{
    if (!event.key_down || (event.control_state & ALT_KEYS) != 0)
        return false;
    if (event.character == CTRL_C)
        return true;
    return (event.control_state & CTRL_KEYS) != 0
        && (event.virtual_key == 'C' || event.virtual_key == VIRTUAL_KEY_CANCEL);
}
