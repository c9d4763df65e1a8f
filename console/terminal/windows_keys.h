// The key events of the Windows console turned into the console's key codes, as the terminal's
// bytes are on Linux: the same key gives the same codes. Pure, and without windows.h: the event's
// fields come in as plain integers, and the constants below carry the Win32 values.
#pragma once

#include <cstdint>
#include <deque>

// Bits of an event's control-key state.
constexpr std::uint32_t KEY_STATE_RIGHT_ALT = 0x0001;
constexpr std::uint32_t KEY_STATE_LEFT_ALT = 0x0002;
constexpr std::uint32_t KEY_STATE_RIGHT_CTRL = 0x0004;
constexpr std::uint32_t KEY_STATE_LEFT_CTRL = 0x0008;
constexpr std::uint32_t KEY_STATE_SHIFT = 0x0010;
constexpr std::uint32_t KEY_STATE_NUM_LOCK = 0x0020;
constexpr std::uint32_t KEY_STATE_CAPS_LOCK = 0x0080;
// A key of the gray block (arrows, Home, ...), not the numeric keypad's of the same name.
constexpr std::uint32_t KEY_STATE_ENHANCED = 0x0100;

// Virtual-key codes. Letters and the digits of the main block are their ASCII capitals and digits.
constexpr std::uint16_t VIRTUAL_KEY_CANCEL = 0x03; // Ctrl+Break
constexpr std::uint16_t VIRTUAL_KEY_BACK = 0x08;
constexpr std::uint16_t VIRTUAL_KEY_TAB = 0x09;
constexpr std::uint16_t VIRTUAL_KEY_CLEAR = 0x0C; // the keypad's 5 without NumLock
constexpr std::uint16_t VIRTUAL_KEY_RETURN = 0x0D;
constexpr std::uint16_t VIRTUAL_KEY_SHIFT = 0x10;
constexpr std::uint16_t VIRTUAL_KEY_CONTROL = 0x11;
constexpr std::uint16_t VIRTUAL_KEY_MENU = 0x12; // Alt
constexpr std::uint16_t VIRTUAL_KEY_CAPITAL = 0x14;
constexpr std::uint16_t VIRTUAL_KEY_ESCAPE = 0x1B;
constexpr std::uint16_t VIRTUAL_KEY_SPACE = 0x20;
constexpr std::uint16_t VIRTUAL_KEY_PRIOR = 0x21; // Page Up
constexpr std::uint16_t VIRTUAL_KEY_NEXT = 0x22; // Page Down
constexpr std::uint16_t VIRTUAL_KEY_END = 0x23;
constexpr std::uint16_t VIRTUAL_KEY_HOME = 0x24;
constexpr std::uint16_t VIRTUAL_KEY_LEFT = 0x25;
constexpr std::uint16_t VIRTUAL_KEY_UP = 0x26;
constexpr std::uint16_t VIRTUAL_KEY_RIGHT = 0x27;
constexpr std::uint16_t VIRTUAL_KEY_DOWN = 0x28;
constexpr std::uint16_t VIRTUAL_KEY_INSERT = 0x2D;
constexpr std::uint16_t VIRTUAL_KEY_DELETE = 0x2E;
constexpr std::uint16_t VIRTUAL_KEY_LEFT_WINDOWS = 0x5B;
constexpr std::uint16_t VIRTUAL_KEY_RIGHT_WINDOWS = 0x5C;
constexpr std::uint16_t VIRTUAL_KEY_NUMPAD0 = 0x60; // to VIRTUAL_KEY_NUMPAD0 + 9
constexpr std::uint16_t VIRTUAL_KEY_DECIMAL = 0x6E;
constexpr std::uint16_t VIRTUAL_KEY_F1 = 0x70; // F1 to F24 follow one another
constexpr std::uint16_t VIRTUAL_KEY_F11 = 0x7A;
constexpr std::uint16_t VIRTUAL_KEY_NUMLOCK = 0x90;
constexpr std::uint16_t VIRTUAL_KEY_SCROLL = 0x91;
constexpr std::uint16_t VIRTUAL_KEY_LEFT_SHIFT = 0xA0; // to the right Alt, 0xA5
constexpr std::uint16_t VIRTUAL_KEY_RIGHT_MENU = 0xA5;
constexpr std::uint16_t VIRTUAL_KEY_PACKET = 0xE7; // a character that no key gives

// One key event as the console reports it.
struct WindowsKeyEvent {
    bool key_down = false;
    std::uint16_t virtual_key = 0;
    char16_t character = 0; // the UTF-16 unit typed, 0 for none
    std::uint32_t control_state = 0;
};

// Appends the codes of the key: an extended key as EXTENDED_KEY and its scan code. A key that
// means nothing here (a release, a modifier alone, a character that code page 437 lacks, a special
// key with a modifier) appends none. The one release that counts is Alt's when it brings a
// character: the one made up by its number with Alt and the keypad's digits.
void decode_windows_key(const WindowsKeyEvent& event, std::deque<int>& keys);

// Whether the key is Ctrl+C or Ctrl+Break, which the console gives as keys while the program
// reads them itself: the request to end that Ctrl-C is on Linux. decode_windows_key takes Ctrl+C
// as the control code 3; the device asks this first.
bool windows_key_interrupts(const WindowsKeyEvent& event);
