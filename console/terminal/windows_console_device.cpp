// Full-screen mode on the Windows console: the screen model drawn into a screen buffer of the
// program's own, made active while the program runs, and the console's key events turned into the
// console's key codes. Leaving makes the buffer that was active before active again, with the
// console's modes and cursor as they were.
#include "windows_console.h"

#include "devices.h"
#include "frame.h"
#include "glyphs.h"
#include "platform.h"
#include "windows_keys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr DWORD EVENTS_AT_ONCE = 64;
// A console that has gone away fails at once, again and again: a short pause after each failure
// spreads the failures that end the input over a while.
constexpr DWORD FAILURE_PAUSE_MS = 10;
// A key held down comes once for each repeat the event counts, up to this many.
constexpr WORD MOST_REPEATS = 64;
constexpr DWORD DEFAULT_CURSOR_SIZE = 25;
constexpr WORD NOTICE_ATTRIBUTES = DEFAULT_TEXT_COLOR;

class WindowsConsoleDevice : public FullScreenDevice {
public:
    WindowsConsoleDevice() = default;
    ~WindowsConsoleDevice() override { leave(); }
    WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
    WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

    void leave() override;

private:
    bool enter() override;
    bool entered() const override { return is_entered; }
    WindowSize window_size() const override { return known_size; }
    void clear_window() override;
    void draw_notice(const std::vector<std::string>& lines, bool hide_cursor) override;
    void draw_changes(const FrameChanges& changes) override;
    bool prepare_wait() override;
    InputRead read_input(int wait_ms, std::deque<int>& taken,
        const volatile std::sig_atomic_t& pending_signal) override;
    WindowSize current_window_size() const;
    void fit_buffer();
    void follow_window();
    void draw_row(const Screen& screen, const Screen* shown, int row);
    void set_cursor_shown(bool shown);
    InputRead take_events(std::deque<int>& taken);

    bool is_entered = false;
    HANDLE input = nullptr;
    HANDLE original_output = nullptr;
    HANDLE buffer = nullptr;
    DWORD saved_input_mode = 0;
    DWORD saved_output_mode = 0;
    CONSOLE_CURSOR_INFO saved_cursor {};
    bool cursor_saved = false;
    DWORD cursor_size = DEFAULT_CURSOR_SIZE;
    WindowSize known_size {};
};

bool valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Whether both standard handles are a console whose modes can be read, and so set back.
bool console_usable()
{
    DWORD mode = 0;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return valid(input) && valid(output) && ::GetConsoleMode(input, &mode)
        && ::GetConsoleMode(output, &mode);
}

bool WindowsConsoleDevice::enter()
{
    input = ::GetStdHandle(STD_INPUT_HANDLE);
    original_output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!valid(input) || !valid(original_output) || !::GetConsoleMode(input, &saved_input_mode)
        || !::GetConsoleMode(original_output, &saved_output_mode))
        return false;
    cursor_saved = ::GetConsoleCursorInfo(original_output, &saved_cursor) != 0;
    cursor_size
        = cursor_saved && saved_cursor.dwSize > 0 ? saved_cursor.dwSize : DEFAULT_CURSOR_SIZE;
    buffer = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (!valid(buffer))
        return false;
    if (!::SetConsoleActiveScreenBuffer(buffer)) {
        ::CloseHandle(buffer);
        buffer = nullptr;
        return false;
    }
    is_entered = true;
    // Keys as events, Ctrl-C among them (read_keys takes it as the request to end), changes of the
    // window's size reported, and no selecting with the mouse, which would hold up the drawing.
    ::SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    // BEL sounds the bell instead of showing as a character.
    ::SetConsoleMode(buffer, ENABLE_PROCESSED_OUTPUT);
    known_size = current_window_size();
    fit_buffer();
    clear_window();
    return true;
}

void WindowsConsoleDevice::leave()
{
    if (!is_entered)
        return;
    is_entered = false;
    ::SetConsoleActiveScreenBuffer(original_output);
    ::SetConsoleMode(input, saved_input_mode);
    ::SetConsoleMode(original_output, saved_output_mode);
    if (cursor_saved)
        ::SetConsoleCursorInfo(original_output, &saved_cursor);
    ::CloseHandle(buffer);
    buffer = nullptr;
}

// The size of the buffer's window; the size last known when the console does not say.
WindowSize WindowsConsoleDevice::current_window_size() const
{
    CONSOLE_SCREEN_BUFFER_INFO information;
    if (!::GetConsoleScreenBufferInfo(buffer, &information))
        return known_size;
    return { information.srWindow.Right - information.srWindow.Left + 1,
        information.srWindow.Bottom - information.srWindow.Top + 1 };
}

// The buffer is made as large as its window, so that nothing scrolls, but never smaller than the
// screen: a console whose window cannot grow past its buffer can still be made large enough.
void WindowsConsoleDevice::fit_buffer()
{
    CONSOLE_SCREEN_BUFFER_INFO information;
    if (!::GetConsoleScreenBufferInfo(buffer, &information))
        return;
    const SMALL_RECT& window = information.srWindow;
    if (known_size.holds_screen() && (window.Left != 0 || window.Top != 0)) {
        const SMALL_RECT at_origin { 0, 0, static_cast<SHORT>(known_size.columns - 1),
            static_cast<SHORT>(known_size.rows - 1) };
        ::SetConsoleWindowInfo(buffer, TRUE, &at_origin);
    }
    const COORD wanted { static_cast<SHORT>(std::max(known_size.columns, SCREEN_COLUMNS)),
        static_cast<SHORT>(std::max(known_size.rows, SCREEN_ROWS)) };
    if (wanted.X != information.dwSize.X || wanted.Y != information.dwSize.Y)
        ::SetConsoleScreenBufferSize(buffer, wanted);
}

// A window of another size is drawn afresh: the screen, or the notice with the new size.
void WindowsConsoleDevice::follow_window()
{
    const WindowSize size = current_window_size();
    if (size == known_size)
        return;
    known_size = size;
    fit_buffer();
    redraw();
}

void WindowsConsoleDevice::clear_window()
{
    CONSOLE_SCREEN_BUFFER_INFO information;
    if (!::GetConsoleScreenBufferInfo(buffer, &information))
        return;
    const DWORD cells = static_cast<DWORD>(information.dwSize.X) * information.dwSize.Y;
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(buffer, L' ', cells, COORD { 0, 0 }, &done);
    ::FillConsoleOutputAttribute(buffer, NOTICE_ATTRIBUTES, cells, COORD { 0, 0 }, &done);
}

// Text colours 0 to 15 have the console's bits (blue 1, green 2, red 4, bright 8), and so do
// backgrounds 0 to 7 four places up. Blinking has no attribute: its colour is drawn steadily.
CHAR_INFO console_cell(const Cell& cell)
{
    CHAR_INFO shown {};
    shown.Char.UnicodeChar = static_cast<WCHAR>(cp437_glyph(cell.code));
    shown.Attributes = static_cast<WORD>((cell.text_color & 15) | (cell.background_color & 7) << 4);
    return shown;
}

// Writes the cells of a row that differ from those drawn, from the first to the last of them.
void WindowsConsoleDevice::draw_row(const Screen& screen, const Screen* shown, int row)
{
    int first = 1;
    int last = SCREEN_COLUMNS;
    if (shown != nullptr) {
        while (
            first <= SCREEN_COLUMNS && cell_at(screen, row, first) == cell_at(*shown, row, first))
            ++first;
        if (first > SCREEN_COLUMNS)
            return;
        while (cell_at(screen, row, last) == cell_at(*shown, row, last))
            --last;
    }
    std::array<CHAR_INFO, SCREEN_COLUMNS> cells {};
    for (int column = first; column <= last; ++column)
        cells[column - 1] = console_cell(cell_at(screen, row, column));
    const auto y = static_cast<SHORT>(row - 1);
    SMALL_RECT region { static_cast<SHORT>(first - 1), y, static_cast<SHORT>(last - 1), y };
    ::WriteConsoleOutputW(buffer, cells.data(), COORD { SCREEN_COLUMNS, 1 },
        COORD { static_cast<SHORT>(first - 1), 0 }, &region);
}

void WindowsConsoleDevice::set_cursor_shown(bool shown)
{
    const CONSOLE_CURSOR_INFO cursor { cursor_size, shown ? TRUE : FALSE };
    ::SetConsoleCursorInfo(buffer, &cursor);
}

// The notice of a window too small for the screen, drawn where the window shows the buffer.
void WindowsConsoleDevice::draw_notice(const std::vector<std::string>& lines, bool hide_cursor)
{
    clear_window();
    COORD origin { 0, 0 };
    CONSOLE_SCREEN_BUFFER_INFO information;
    if (::GetConsoleScreenBufferInfo(buffer, &information))
        origin = COORD { information.srWindow.Left, information.srWindow.Top };
    SHORT row = origin.Y;
    for (const std::string& line : lines) {
        const std::wstring wide(line.begin(), line.end());
        DWORD written = 0;
        ::WriteConsoleOutputCharacterW(buffer, wide.data(), static_cast<DWORD>(wide.size()),
            COORD { origin.X, row++ }, &written);
    }
    if (hide_cursor)
        set_cursor_shown(false);
}

void WindowsConsoleDevice::draw_changes(const FrameChanges& changes)
{
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        draw_row(changes.screen, changes.drawn, row);
    if (changes.bell) {
        DWORD written = 0;
        ::WriteConsoleW(buffer, L"\a", 1, &written, nullptr);
    }
    if (changes.cursor_look_changes)
        set_cursor_shown(changes.screen.cursor_shown);
    ::SetConsoleCursorPosition(buffer,
        COORD { static_cast<SHORT>(changes.screen.column - 1),
            static_cast<SHORT>(changes.screen.row - 1) });
}

// Takes the events waiting: keys, and changes of the window's size.
InputRead WindowsConsoleDevice::take_events(std::deque<int>& taken)
{
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input, &waiting))
        return InputRead::failed;
    if (waiting == 0)
        return InputRead::read;
    std::array<INPUT_RECORD, EVENTS_AT_ONCE> records;
    DWORD count = 0;
    if (!::ReadConsoleInputW(input, records.data(), EVENTS_AT_ONCE, &count))
        return InputRead::failed;
    bool resized = false;
    for (DWORD i = 0; i < count && i < EVENTS_AT_ONCE; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            resized = true;
            continue;
        }
        if (record.EventType != KEY_EVENT)
            continue; // the mouse, the focus, the window's menu
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const WindowsKeyEvent event { key.bKeyDown != FALSE, key.wVirtualKeyCode,
            static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState };
        if (windows_key_interrupts(event)) {
            note_console_interrupt();
            return InputRead::interrupted;
        }
        const WORD repeats = std::clamp<WORD>(key.wRepeatCount, 1, MOST_REPEATS);
        for (WORD repeat = 0; repeat < repeats; ++repeat)
            decode_windows_key(event, taken);
    }
    if (resized)
        follow_window();
    return InputRead::read;
}

// A console window changes its size also without an event saying so.
bool WindowsConsoleDevice::prepare_wait()
{
    if (platform_console_closing())
        return false;
    follow_window();
    return true;
}

InputRead WindowsConsoleDevice::read_input(
    int wait_ms, std::deque<int>& taken, const volatile std::sig_atomic_t& pending_signal)
{
    const HANDLE wake = console_wake_event();
    const HANDLE handles[2] = { input, wake };
    const DWORD handle_count = valid(wake) ? 2 : 1;
    const DWORD woken
        = ::WaitForMultipleObjects(handle_count, handles, FALSE, static_cast<DWORD>(wait_ms));
    if (pending_signal != 0)
        return InputRead::interrupted;
    if (platform_console_closing())
        return InputRead::ended;
    if (woken == WAIT_TIMEOUT || woken == WAIT_OBJECT_0 + 1)
        return InputRead::read;
    const InputRead outcome = woken == WAIT_OBJECT_0 ? take_events(taken) : InputRead::failed;
    if (outcome == InputRead::failed)
        ::Sleep(FAILURE_PAUSE_MS);
    return outcome;
}

} // namespace

std::unique_ptr<ConsoleDevice> make_terminal_device(const char* program_name)
{
    if (!console_usable()) {
        std::fprintf(stderr, "%s: cannot use the console\n", program_name);
        return nullptr;
    }
    return std::make_unique<WindowsConsoleDevice>();
}
