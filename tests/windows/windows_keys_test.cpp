/*
 * Feeds hand-made console key events to the Windows decoder and checks the key codes that it
 * queues, so no real console or keyboard is needed. Most tests are tables run through
 * `expect_cases`, which decodes the events of a case in order into one queue. A special key gives
 * two codes, 0 and then its scan code; a typed character gives one code page 437 byte; an empty
 * list means that the key gives nothing. Another test compares the results with those of the
 * terminal decoder, and the last asks which events count as an interrupt.
 */
#include "windows_keys.h"

#include "console.h"
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint32_t LEFT_ALT = KEY_STATE_LEFT_ALT;
constexpr std::uint32_t LEFT_CTRL = KEY_STATE_LEFT_CTRL;
constexpr std::uint32_t SHIFT = KEY_STATE_SHIFT;
constexpr std::uint32_t NUM_LOCK = KEY_STATE_NUM_LOCK;
constexpr std::uint32_t ENHANCED = KEY_STATE_ENHANCED;
// What the console reports for AltGr.
constexpr std::uint32_t ALT_GR = KEY_STATE_RIGHT_ALT | KEY_STATE_LEFT_CTRL;

// A character of 0 means that the event brings none, which the decoder must cope with: some cases
// expect a code from the key and the state alone. In the same way a virtual key of 0 is used where
// only the character counts.
WindowsKeyEvent down(std::uint16_t virtual_key, char16_t character = 0, std::uint32_t state = 0)
{
    return { true, virtual_key, character, state };
}

// Releases are needed as well as presses, because a character composed with Alt and the keypad
// comes with the release of Alt.
WindowsKeyEvent up(std::uint16_t virtual_key, char16_t character = 0, std::uint32_t state = 0)
{
    return { false, virtual_key, character, state };
}

// The events share nothing here but the queue, so the result shows the order of the codes but not
// which event gave which.
std::vector<int> decode(const std::vector<WindowsKeyEvent>& events)
{
    std::deque<int> keys;
    for (const WindowsKeyEvent& event : events)
        decode_windows_key(event, keys);
    return { keys.begin(), keys.end() };
}

// What the Linux decoder gives for the bytes a terminal sends, a pause ending them.
std::vector<int> decode_terminal_bytes(const std::string& bytes)
{
    // A new decoder for each call keeps an unfinished sequence from running into the next key. The
    // bytes go in unsigned: 0xC3 has to arrive as 195, not as -61 where char is signed.
    KeyDecoder decoder;
    std::deque<int> keys;
    for (char byte : bytes)
        decode_key_byte(decoder, static_cast<unsigned char>(byte), keys);
    // Without the pause, a sequence that could still go on might be held back in the decoder and
    // missing from the result.
    decode_key_pause(decoder, keys);
    return { keys.begin(), keys.end() };
}

// `what` is printed only when a case fails. All the codes from all the events of a case are
// compared at once, so one code too many fails it just as a wrong one does.
struct Case {
    const char* what;
    std::vector<WindowsKeyEvent> events;
    std::vector<int> codes;
};

void expect_cases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.events), c.codes) << c.what;
}

}

// ENHANCED is how the console tells the separate arrow and editing keys from those on the keypad;
// it must not count as a modifier. The function keys run in step in both numberings, so F10 is
// nine past F1 on either side, and F11 lies beyond the range that has codes.
TEST(WindowsKeys, SpecialKeysGiveTheirScanCodes)
{
    expect_cases({
        { "Up", { down(VIRTUAL_KEY_UP, 0, ENHANCED) }, { 0, SCAN_UP } },
        { "Down", { down(VIRTUAL_KEY_DOWN, 0, ENHANCED) }, { 0, SCAN_DOWN } },
        { "Left", { down(VIRTUAL_KEY_LEFT, 0, ENHANCED) }, { 0, SCAN_LEFT } },
        { "Right", { down(VIRTUAL_KEY_RIGHT, 0, ENHANCED) }, { 0, SCAN_RIGHT } },
        { "Home", { down(VIRTUAL_KEY_HOME, 0, ENHANCED) }, { 0, SCAN_HOME } },
        { "End", { down(VIRTUAL_KEY_END, 0, ENHANCED) }, { 0, SCAN_END } },
        { "Page Up", { down(VIRTUAL_KEY_PRIOR, 0, ENHANCED) }, { 0, SCAN_PAGE_UP } },
        { "Page Down", { down(VIRTUAL_KEY_NEXT, 0, ENHANCED) }, { 0, SCAN_PAGE_DOWN } },
        { "Insert", { down(VIRTUAL_KEY_INSERT, 0, ENHANCED) }, { 0, SCAN_INSERT } },
        { "Delete", { down(VIRTUAL_KEY_DELETE, 0, ENHANCED) }, { 0, SCAN_DELETE } },
        { "F1", { down(VIRTUAL_KEY_F1) }, { 0, SCAN_F1 } },
        { "F10", { down(VIRTUAL_KEY_F1 + 9) }, { 0, SCAN_F1 + 9 } },
        { "F11 has no code", { down(VIRTUAL_KEY_F11) }, {} },
        // With a modifier a terminal sends another sequence, which Linux swallows.
        { "Shift+Up", { down(VIRTUAL_KEY_UP, 0, ENHANCED | SHIFT) }, {} },
        { "Ctrl+Right", { down(VIRTUAL_KEY_RIGHT, 0, ENHANCED | LEFT_CTRL) }, {} },
        { "Alt+Down", { down(VIRTUAL_KEY_DOWN, 0, ENHANCED | LEFT_ALT) }, {} },
        { "Shift+F1", { down(VIRTUAL_KEY_F1, 0, SHIFT) }, {} },
    });
}

// With Num Lock off, the keypad's 7 arrives as the Home key without ENHANCED and must give the
// same pair as the separate key. With it on, the character decides. NUM_LOCK itself is no
// modifier: were it one, Enter on the keypad would be lost.
TEST(WindowsKeys, TheKeypadIsSpecialKeysWithoutNumLockAndDigitsWithIt)
{
    expect_cases({
        { "keypad 7", { down(VIRTUAL_KEY_HOME) }, { 0, SCAN_HOME } },
        { "keypad 8", { down(VIRTUAL_KEY_UP) }, { 0, SCAN_UP } },
        { "keypad 3", { down(VIRTUAL_KEY_NEXT) }, { 0, SCAN_PAGE_DOWN } },
        { "keypad 0", { down(VIRTUAL_KEY_INSERT) }, { 0, SCAN_INSERT } },
        { "keypad .", { down(VIRTUAL_KEY_DELETE) }, { 0, SCAN_DELETE } },
        { "keypad 5", { down(VIRTUAL_KEY_CLEAR) }, {} },
        { "keypad 7, NumLock", { down(VIRTUAL_KEY_NUMPAD0 + 7, '7', NUM_LOCK) }, { '7' } },
        { "keypad 0, NumLock", { down(VIRTUAL_KEY_NUMPAD0, '0', NUM_LOCK) }, { '0' } },
        { "keypad ., NumLock", { down(VIRTUAL_KEY_DECIMAL, '.', NUM_LOCK) }, { '.' } },
        { "keypad Enter", { down(VIRTUAL_KEY_RETURN, '\r', NUM_LOCK | ENHANCED) }, { ENTER_KEY } },
    });
}

// Ctrl with a letter gives the letter's place in the alphabet, worked out from the key if the
// character is missing: 'D' is 68, and 68 - 64 = 4. Some of these codes are those of other keys,
// so Ctrl+H ends as Backspace, Ctrl+J as Enter and Ctrl+[ as Escape.
TEST(WindowsKeys, ControlKeysAndControlCodes)
{
    expect_cases({
        { "Enter", { down(VIRTUAL_KEY_RETURN, '\r') }, { ENTER_KEY } },
        { "Ctrl+Enter", { down(VIRTUAL_KEY_RETURN, '\n', LEFT_CTRL) }, { ENTER_KEY } },
        { "Backspace", { down(VIRTUAL_KEY_BACK, '\b') }, { BACKSPACE_KEY } },
        { "Ctrl+Backspace", { down(VIRTUAL_KEY_BACK, 127, LEFT_CTRL) }, { BACKSPACE_KEY } },
        { "Tab", { down(VIRTUAL_KEY_TAB, '\t') }, { TAB_KEY } },
        { "Shift+Tab", { down(VIRTUAL_KEY_TAB, '\t', SHIFT) }, {} },
        { "Escape", { down(VIRTUAL_KEY_ESCAPE, 27) }, { ESCAPE_KEY } },
        { "Escape without its character", { down(VIRTUAL_KEY_ESCAPE) }, { ESCAPE_KEY } },
        { "Ctrl+A", { down('A', 1, LEFT_CTRL) }, { 1 } },
        { "Ctrl+Z", { down('Z', 26, KEY_STATE_RIGHT_CTRL) }, { 26 } },
        { "Ctrl+Shift+B", { down('B', 2, LEFT_CTRL | SHIFT) }, { 2 } },
        { "Ctrl+D without its character", { down('D', 0, LEFT_CTRL) }, { 4 } },
        { "Ctrl+H", { down('H', 8, LEFT_CTRL) }, { BACKSPACE_KEY } },
        { "Ctrl+J", { down('J', '\n', LEFT_CTRL) }, { ENTER_KEY } },
        { "Ctrl+[", { down(0xDB, 27, LEFT_CTRL) }, { ESCAPE_KEY } },
    });
}

// The number after the 0 follows the key's place on the keyboard, not the alphabet: A is 30, B is
// 48. Digits run from 120 for 1 to 128 for 9, with 0 last at 129. Shift makes no difference to a
// letter but leaves a digit without a code. Digits on the keypad must not be taken for those of
// the top row, or composing a character would also queue codes such as 120.
TEST(WindowsKeys, AltWithALetterOrDigitGivesItsDosCode)
{
    expect_cases({
        { "Alt+X", { down('X', 'x', LEFT_ALT) }, { 0, 45 } },
        { "Alt+Shift+O", { down('O', 'O', LEFT_ALT | SHIFT) }, { 0, 24 } },
        { "Alt+A without its character", { down('A', 0, LEFT_ALT) }, { 0, 30 } },
        { "Right Alt, no AltGr", { down('B', 'b', KEY_STATE_RIGHT_ALT) }, { 0, 48 } },
        { "Alt+1", { down('1', '1', LEFT_ALT) }, { 0, 120 } },
        { "Alt+9", { down('9', '9', LEFT_ALT) }, { 0, 128 } },
        { "Alt+0", { down('0', '0', LEFT_ALT) }, { 0, 129 } },
        { "Alt+Shift+1", { down('1', '!', LEFT_ALT | SHIFT) }, {} },
        { "Alt+Enter", { down(VIRTUAL_KEY_RETURN, '\r', LEFT_ALT) }, {} },
        { "Alt+Space", { down(VIRTUAL_KEY_SPACE, ' ', LEFT_ALT) }, {} },
        { "Alt+é", { down(0, u'é', LEFT_ALT) }, {} },
        // Alt and the keypad's digits make up a character, which comes as Alt is let go.
        { "Alt+keypad 1 3 0",
            { down(VIRTUAL_KEY_MENU, 0, LEFT_ALT), down(VIRTUAL_KEY_NUMPAD0 + 1, 0, LEFT_ALT),
                up(VIRTUAL_KEY_NUMPAD0 + 1, 0, LEFT_ALT),
                down(VIRTUAL_KEY_NUMPAD0 + 3, 0, LEFT_ALT), down(VIRTUAL_KEY_NUMPAD0, 0, LEFT_ALT),
                up(VIRTUAL_KEY_MENU, u'é') },
            { 130 } },
        { "Alt+keypad digit with a character", { down(VIRTUAL_KEY_NUMPAD0 + 1, '1', LEFT_ALT) },
            {} },
    });
}

// AltGr shows up as Alt and Ctrl held together, so that pair must be tested before either alone;
// otherwise AltGr+Q would give the code of Alt+Q or Ctrl+Q and no '@' could be typed. Only a
// printable character counts here: the control character 1 of Ctrl+Alt+A is dropped.
TEST(WindowsKeys, AltGrTypesCharacters)
{
    expect_cases({
        { "AltGr+Q", { down('Q', '@', ALT_GR) }, { '@' } },
        { "AltGr+S", { down('S', u'ß', ALT_GR) }, { 225 } },
        { "Ctrl+Alt+7", { down('7', '{', LEFT_ALT | LEFT_CTRL) }, { '{' } },
        { "AltGr+E, not in code page 437", { down('E', u'€', ALT_GR) }, {} },
        { "AltGr with a key that types nothing", { down('X', 0, ALT_GR) }, {} },
        { "Ctrl+Alt+A", { down('A', 1, LEFT_ALT | LEFT_CTRL) }, {} },
        { "AltGr+Up", { down(VIRTUAL_KEY_UP, 0, ALT_GR | ENHANCED) }, {} },
    });
}

// Characters come in as UTF-16 and leave as single bytes, so é (0xE9) becomes 130 and ü (0xFC)
// becomes 129. What has no byte is dropped, not replaced by a look-alike. The two halves of a
// surrogate pair arrive as separate events; both must vanish and leave the 'a' after them
// untouched.
TEST(WindowsKeys, CharactersAreTakenInCodePage437)
{
    expect_cases({
        { "a", { down('A', 'a') }, { 'a' } },
        { "Shift+A", { down('A', 'A', SHIFT) }, { 'A' } },
        { "space", { down(VIRTUAL_KEY_SPACE, ' ') }, { ' ' } },
        { "~", { down(0xC0, '~', SHIFT) }, { '~' } },
        { "é", { down(0, u'é') }, { 130 } },
        { "│", { down(0, u'│') }, { 179 } },
        { "ü from no key", { down(VIRTUAL_KEY_PACKET, u'ü') }, { 129 } },
        { "€ has no byte", { down(0, u'€') }, {} },
        { "a character past the first 65,536, then a",
            { down(0, 0xD83D), down(0, 0xDE00), down('A', 'a') }, { 'a' } },
        { "a lone low surrogate", { down(0, 0xDC00) }, {} },
        { "a key without a character", { down(0) }, {} },
    });
}

// A modifier's own press already carries its state bit, so the decoder sees Shift with SHIFT set
// and must still queue nothing. A release is ignored even if it brings a character, except for
// that of Alt after keypad digits, which is tested above.
TEST(WindowsKeys, ReleasesAndModifiersAloneGiveNothing)
{
    expect_cases({
        { "a let go", { up('A', 'a') }, {} },
        { "Up let go", { up(VIRTUAL_KEY_UP, 0, ENHANCED) }, {} },
        { "Enter let go", { up(VIRTUAL_KEY_RETURN, '\r') }, {} },
        { "Shift", { down(VIRTUAL_KEY_SHIFT, 0, SHIFT) }, {} },
        { "left Shift", { down(VIRTUAL_KEY_LEFT_SHIFT, 0, SHIFT) }, {} },
        { "Ctrl", { down(VIRTUAL_KEY_CONTROL, 0, LEFT_CTRL) }, {} },
        { "Alt", { down(VIRTUAL_KEY_MENU, 0, LEFT_ALT) }, {} },
        { "Alt let go", { up(VIRTUAL_KEY_MENU) }, {} },
        { "right Alt", { down(VIRTUAL_KEY_RIGHT_MENU, 0, KEY_STATE_RIGHT_ALT) }, {} },
        { "Caps Lock", { down(VIRTUAL_KEY_CAPITAL, 0, KEY_STATE_CAPS_LOCK) }, {} },
        { "Num Lock", { down(VIRTUAL_KEY_NUMLOCK, 0, NUM_LOCK) }, {} },
        { "Windows", { down(VIRTUAL_KEY_LEFT_WINDOWS) }, {} },
    });
}

// The same key through a Linux terminal and through the Windows console gives the same codes.
TEST(WindowsKeys, AgreesWithTheTerminalDecoder)
{
    struct Same {
        WindowsKeyEvent event;
        std::string terminal_bytes;
    };
    // The two sides often differ in form: Backspace is 8 from the console but 127 from a terminal,
    // and é is one event but two bytes.
    std::vector<Same> keys = {
        { down(VIRTUAL_KEY_UP, 0, ENHANCED), "\x1b[A" },
        { down(VIRTUAL_KEY_DOWN, 0, ENHANCED), "\x1b[B" },
        { down(VIRTUAL_KEY_RIGHT, 0, ENHANCED), "\x1b[C" },
        { down(VIRTUAL_KEY_LEFT, 0, ENHANCED), "\x1b[D" },
        { down(VIRTUAL_KEY_HOME, 0, ENHANCED), "\x1b[H" },
        { down(VIRTUAL_KEY_END, 0, ENHANCED), "\x1b[F" },
        { down(VIRTUAL_KEY_INSERT, 0, ENHANCED), "\x1b[2~" },
        { down(VIRTUAL_KEY_DELETE, 0, ENHANCED), "\x1b[3~" },
        { down(VIRTUAL_KEY_PRIOR, 0, ENHANCED), "\x1b[5~" },
        { down(VIRTUAL_KEY_NEXT, 0, ENHANCED), "\x1b[6~" },
        { down(VIRTUAL_KEY_RETURN, '\r'), "\r" },
        { down(VIRTUAL_KEY_BACK, '\b'), "\x7f" },
        { down(VIRTUAL_KEY_TAB, '\t'), "\t" },
        { down(0, u'é'), "\xc3\xa9" },
    };
    // The terminal's numbers are not in step with the keys: F1 to F4 have a form of their own, F5
    // is 15, and F6 is 17 because 16 is skipped. So they are listed, not calculated.
    const char* const function_keys[] = { "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~",
        "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~" };
    for (int number = 0; number < 10; ++number)
        keys.push_back(
            { down(static_cast<std::uint16_t>(VIRTUAL_KEY_F1 + number)), function_keys[number] });
    // A terminal sends Alt as an escape byte before the character, so Alt+X is 27 and then 'x'.
    // The console reports the capital as the key and the small letter as the character.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char lower = static_cast<char>(letter - 'A' + 'a');
        keys.push_back(
            { down(letter, static_cast<char16_t>(lower), LEFT_ALT), std::string("\x1b") + lower });
        // Ctrl+C is left out because it asks to end the program, which the last test covers. For
        // the other letters the code is the same on both sides: 'Z' gives 90 - 65 + 1 = 26.
        if (letter != 'C')
            keys.push_back({ down(letter, static_cast<char16_t>(letter - 'A' + 1), LEFT_CTRL),
                std::string(1, static_cast<char>(letter - 'A' + 1)) });
    }
    for (char digit = '0'; digit <= '9'; ++digit)
        keys.push_back(
            { down(digit, static_cast<char16_t>(digit), LEFT_ALT), std::string("\x1b") + digit });
    // This compares the two decoders only with each other; the codes themselves are fixed by the
    // tables above. The bytes are printed in escaped form, since a raw escape sequence would act
    // on the terminal that shows the failure.
    for (const Same& same : keys)
        EXPECT_EQ(decode({ same.event }), decode_terminal_bytes(same.terminal_bytes))
            << testing::PrintToString(same.terminal_bytes);
}

// Either sign of Ctrl+C is enough: the key with Ctrl held, or character 3 with no key. The Ctrl
// bit and the C key do not settle it by themselves, because AltGr+C has both and types a ©; it
// must not end the program. A release never interrupts, or one stroke would count twice.
TEST(WindowsKeys, CtrlCAndCtrlBreakAskToEnd)
{
    struct Interrupt {
        const char* what;
        WindowsKeyEvent event;
        bool interrupts;
    };
    const Interrupt cases[] = {
        { "Ctrl+C", down('C', 3, LEFT_CTRL), true },
        { "right Ctrl+C", down('C', 3, KEY_STATE_RIGHT_CTRL), true },
        { "Ctrl+C without its character", down('C', 0, LEFT_CTRL), true },
        { "the character of Ctrl+C alone", down(0, 3), true },
        { "Ctrl+Break", down(VIRTUAL_KEY_CANCEL, 0, LEFT_CTRL | ENHANCED), true },
        { "Ctrl+C let go", up('C', 3, LEFT_CTRL), false },
        { "c", down('C', 'c'), false },
        { "Ctrl+D", down('D', 4, LEFT_CTRL), false },
        { "Alt+C", down('C', 'c', LEFT_ALT), false },
        { "AltGr+C", down('C', u'©', ALT_GR), false },
    };
    for (const Interrupt& c : cases)
        EXPECT_EQ(windows_key_interrupts(c.event), c.interrupts) << c.what;
}
