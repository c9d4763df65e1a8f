// Full-screen mode on the Windows console: the screen model drawn into a screen buffer of the
// program's own, made active while the program runs, and the console's key events turned into the
// console's key codes. Leaving makes the buffer that was active before active again, with the
// console's modes and cursor as they were.
#include "windows_console.h"

#include "devices.h"
#include "glyphs.h"
#include "platform.h"
#include "windows_keys.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// The window's size is looked at this often while keys are awaited: not every console reports a
// change of it.
constexpr int POLL_MS = 100;
constexpr DWORD EVENTS_AT_ONCE = 64;
// A console that has gone away fails at once, again and again: after this many failures in a row,
// with a short pause after each, no key will come.
constexpr int MOST_FAILURES = 50;
constexpr DWORD FAILURE_PAUSE_MS = 10;
// A key held down comes once for each repeat the event counts, up to this many.
constexpr WORD MOST_REPEATS = 64;
constexpr DWORD DEFAULT_CURSOR_SIZE = 25;
constexpr WORD NOTICE_ATTRIBUTES = DEFAULT_TEXT_COLOR;

struct WindowSize {
    int columns = 0;
    int rows = 0;

    bool operator==(const WindowSize&) const = default;
    bool holds_screen() const { return columns >= SCREEN_COLUMNS && rows >= SCREEN_ROWS; }
};

enum class EventsTaken { taken, failed, interrupt };

class WindowsConsoleDevice : public ConsoleDevice {
public:
    explicit WindowsConsoleDevice(const char* program_name)
        : program(program_name)
    {
    }
    ~WindowsConsoleDevice() override { leave(); }
    WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
    WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

    void show(const Screen& screen) override;
    KeyRead read_keys(int timeout_ms, std::deque<int>& keys,
        const volatile std::sig_atomic_t& pending_signal) override;
    void leave() override;

private:
    void enter();
    [[noreturn]] void refuse_console();
    WindowSize window_size() const;
    void fit_buffer();
    void follow_window();
    void clear_buffer();
    void draw();
    void draw_row(int row);
    void draw_notice();
    void set_cursor_shown(bool shown);
    EventsTaken take_events(std::deque<int>& taken);

    const char* program;
    bool entered = false;
    HANDLE input = nullptr;
    HANDLE original_output = nullptr;
    HANDLE buffer = nullptr;
    DWORD saved_input_mode = 0;
    DWORD saved_output_mode = 0;
    CONSOLE_CURSOR_INFO saved_cursor {};
    bool cursor_saved = false;
    DWORD cursor_size = DEFAULT_CURSOR_SIZE;
    WindowSize known_size {};
    Screen latest {};
    Screen drawn {};
    bool drawn_valid = false;
    bool notice_shown = false;
    int cursor_state = -1;
    unsigned bells_sounded = 0;
    int failures = 0;
};

bool valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

void WindowsConsoleDevice::refuse_console()
{
    std::fprintf(stderr, "%s: cannot use the console\n", program);
    std::exit(1);
}

void WindowsConsoleDevice::enter()
{
    input = ::GetStdHandle(STD_INPUT_HANDLE);
    original_output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!valid(input) || !valid(original_output) || !::GetConsoleMode(input, &saved_input_mode)
        || !::GetConsoleMode(original_output, &saved_output_mode))
        refuse_console();
    cursor_saved = ::GetConsoleCursorInfo(original_output, &saved_cursor) != 0;
    cursor_size
        = cursor_saved && saved_cursor.dwSize > 0 ? saved_cursor.dwSize : DEFAULT_CURSOR_SIZE;
    buffer = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (!valid(buffer))
        refuse_console();
    if (!::SetConsoleActiveScreenBuffer(buffer)) {
        ::CloseHandle(buffer);
        buffer = nullptr;
        refuse_console();
    }
    entered = true;
    // Keys as events, Ctrl-C among them (read_keys takes it as the request to end), changes of the
    // window's size reported, and no selecting with the mouse, which would hold up the drawing.
    ::SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    // BEL sounds the bell instead of showing as a character.
    ::SetConsoleMode(buffer, ENABLE_PROCESSED_OUTPUT);
    known_size = window_size();
    fit_buffer();
    clear_buffer();
    bells_sounded = latest.bells;
    drawn_valid = false;
    notice_shown = false;
    cursor_state = -1;
    failures = 0;
}

void WindowsConsoleDevice::leave()
{
    if (!entered)
        return;
    entered = false;
    ::SetConsoleActiveScreenBuffer(original_output);
    ::SetConsoleMode(input, saved_input_mode);
    ::SetConsoleMode(original_output, saved_output_mode);
    if (cursor_saved)
        ::SetConsoleCursorInfo(original_output, &saved_cursor);
    ::CloseHandle(buffer);
    buffer = nullptr;
}

// The size of the buffer's window; the size last known when the console does not say.
WindowSize WindowsConsoleDevice::window_size() const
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
    const WindowSize size = window_size();
    if (size == known_size)
        return;
    known_size = size;
    fit_buffer();
    clear_buffer();
    drawn_valid = false;
    notice_shown = false;
    draw();
}

void WindowsConsoleDevice::clear_buffer()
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
void WindowsConsoleDevice::draw_row(int row)
{
    int first = 1;
    int last = SCREEN_COLUMNS;
    if (drawn_valid) {
        while (first <= SCREEN_COLUMNS && cell_at(latest, row, first) == cell_at(drawn, row, first))
            ++first;
        if (first > SCREEN_COLUMNS)
            return;
        while (cell_at(latest, row, last) == cell_at(drawn, row, last))
            --last;
    }
    std::array<CHAR_INFO, SCREEN_COLUMNS> cells {};
    for (int column = first; column <= last; ++column)
        cells[column - 1] = console_cell(cell_at(latest, row, column));
    const auto y = static_cast<SHORT>(row - 1);
    SMALL_RECT region { static_cast<SHORT>(first - 1), y, static_cast<SHORT>(last - 1), y };
    ::WriteConsoleOutputW(buffer, cells.data(), COORD { SCREEN_COLUMNS, 1 },
        COORD { static_cast<SHORT>(first - 1), 0 }, &region);
}

void WindowsConsoleDevice::set_cursor_shown(bool shown)
{
    const int wanted = shown ? 1 : 0;
    if (wanted == cursor_state)
        return;
    const CONSOLE_CURSOR_INFO cursor { cursor_size, shown ? TRUE : FALSE };
    ::SetConsoleCursorInfo(buffer, &cursor);
    cursor_state = wanted;
}

// The notice of a window too small for the screen, drawn where the window shows the buffer.
void WindowsConsoleDevice::draw_notice()
{
    if (notice_shown)
        return;
    clear_buffer();
    COORD origin { 0, 0 };
    CONSOLE_SCREEN_BUFFER_INFO information;
    if (::GetConsoleScreenBufferInfo(buffer, &information))
        origin = COORD { information.srWindow.Left, information.srWindow.Top };
    SHORT row = origin.Y;
    for (const std::string& line : small_window_notice(known_size.columns, known_size.rows)) {
        const std::wstring wide(line.begin(), line.end());
        DWORD written = 0;
        ::WriteConsoleOutputCharacterW(buffer, wide.data(), static_cast<DWORD>(wide.size()),
            COORD { origin.X, row++ }, &written);
    }
    set_cursor_shown(false);
    notice_shown = true;
    drawn_valid = false;
}

void WindowsConsoleDevice::draw()
{
    if (!known_size.holds_screen()) {
        draw_notice();
        return;
    }
    if (notice_shown) {
        clear_buffer();
        notice_shown = false;
        drawn_valid = false;
    }
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        draw_row(row);
    drawn = latest;
    drawn_valid = true;
    if (latest.bells != bells_sounded) {
        DWORD written = 0;
        ::WriteConsoleW(buffer, L"\a", 1, &written, nullptr);
        bells_sounded = latest.bells;
    }
    set_cursor_shown(latest.cursor_shown);
    ::SetConsoleCursorPosition(buffer,
        COORD { static_cast<SHORT>(latest.column - 1), static_cast<SHORT>(latest.row - 1) });
}

void WindowsConsoleDevice::show(const Screen& screen)
{
    latest = screen;
    if (!entered)
        enter();
    draw();
}

// Takes the events waiting: keys, and changes of the window's size.
EventsTaken WindowsConsoleDevice::take_events(std::deque<int>& taken)
{
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input, &waiting))
        return EventsTaken::failed;
    if (waiting == 0)
        return EventsTaken::taken;
    std::array<INPUT_RECORD, EVENTS_AT_ONCE> records;
    DWORD count = 0;
    if (!::ReadConsoleInputW(input, records.data(), EVENTS_AT_ONCE, &count))
        return EventsTaken::failed;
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
        if (windows_key_interrupts(event))
            return EventsTaken::interrupt;
        const WORD repeats = std::clamp<WORD>(key.wRepeatCount, 1, MOST_REPEATS);
        for (WORD repeat = 0; repeat < repeats; ++repeat)
            decode_windows_key(event, taken);
    }
    if (resized)
        follow_window();
    return EventsTaken::taken;
}

KeyRead WindowsConsoleDevice::read_keys(
    int timeout_ms, std::deque<int>& keys, const volatile std::sig_atomic_t& pending_signal)
{
    if (!entered)
        enter();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const HANDLE wake = console_wake_event();
    const HANDLE handles[2] = { input, wake };
    const DWORD handle_count = valid(wake) ? 2 : 1;
    for (;;) {
        if (pending_signal != 0)
            return KeyRead::interrupted;
        if (platform_console_closing())
            return KeyRead::ended;
        follow_window();
        DWORD wait = POLL_MS;
        if (timeout_ms >= 0) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                      .count();
            if (left <= 0)
                return KeyRead::timed_out;
            wait = static_cast<DWORD>(std::min<long long>(left, POLL_MS));
        }
        const DWORD woken = ::WaitForMultipleObjects(handle_count, handles, FALSE, wait);
        if (pending_signal != 0)
            return KeyRead::interrupted;
        if (platform_console_closing())
            return KeyRead::ended;
        if (woken == WAIT_TIMEOUT || woken == WAIT_OBJECT_0 + 1) {
            failures = 0;
            continue;
        }
        std::deque<int> taken;
        EventsTaken outcome = EventsTaken::failed;
        if (woken == WAIT_OBJECT_0)
            outcome = take_events(taken);
        if (outcome == EventsTaken::interrupt) {
            note_console_interrupt();
            return KeyRead::interrupted;
        }
        if (outcome == EventsTaken::failed) {
            if (++failures > MOST_FAILURES)
                return KeyRead::ended;
            ::Sleep(FAILURE_PAUSE_MS);
            continue;
        }
        failures = 0;
        // Keys typed at the notice of a small window are dropped: nobody can see what they do.
        if (!taken.empty() && !notice_shown) {
            keys.insert(keys.end(), taken.begin(), taken.end());
            return KeyRead::keys;
        }
    }
}

} // namespace

std::unique_ptr<ConsoleDevice> make_terminal_device(const char* program_name)
{
    return std::make_unique<WindowsConsoleDevice>(program_name);
}
