// The console operations over one screen model and a queue of typed-ahead keys.
#include "console.h"

#include "devices.h"
#include "platform.h"
#include "screen.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t PRINTF_BUFFER_SIZE = 2048;

Screen screen;
std::deque<int> keys;
std::unique_ptr<ConsoleDevice> chosen_device;
ConsoleDevice* device = nullptr;
const char* program = "console";
bool full_screen = false;
ConsoleStop stop;
std::vector<std::string> lines_at_end;

volatile std::sig_atomic_t pending_signal = 0;

// Standard input, output and error carry bytes as they are from the program's start, also for what
// a program writes before its console starts or without one (its options' output, its messages).
const bool binary_standard_streams = (use_binary_standard_streams(), true);

ConsoleDevice& current_device()
{
    if (device == nullptr) {
        if (!chosen_device)
            chosen_device = make_stream_device();
        device = chosen_device.get();
    }
    return *device;
}

// From here on every key read gives STOP_KEY. The terminal goes back at once, so that whatever the
// program still does on its way out (a recovery file, a message) is not drawn over.
void stop_console(StopCause cause)
{
    stop.cause = cause;
    stop.signal_number = cause == StopCause::signal ? pending_signal : 0;
    current_device().leave();
}

// Waits for keys (timeout_ms negative: without limit); a wait that times out adds none.
void fetch_keys(int timeout_ms)
{
    ConsoleDevice& current = current_device();
    current.show(screen);
    switch (current.read_keys(timeout_ms, keys, pending_signal)) {
    case KeyRead::keys:
    case KeyRead::timed_out:
        return;
    case KeyRead::ended:
        stop_console(full_screen ? StopCause::terminal_lost : StopCause::input_ended);
        return;
    case KeyRead::interrupted:
        stop_console(StopCause::signal);
        return;
    }
}

void write_last_screen() { write_last_screen_text(screen_as_text(screen)); }

void erase_one_back()
{
    int row = screen.row;
    int column = screen.column - 1;
    if (column < 1) {
        if (row == 1)
            return;
        --row;
        column = SCREEN_COLUMNS;
    }
    screen_set_position(screen, row, column);
    screen_out_text(screen, " ");
    screen_set_position(screen, row, column);
}

// Formats into a buffer of PRINTF_BUFFER_SIZE and hands the text, cut to fit, to `write`.
int print_with(void (*write)(std::string_view), const char* format, std::va_list arguments)
{
    char buffer[PRINTF_BUFFER_SIZE];
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (formatted < 0)
        buffer[0] = '\0';
    write(buffer);
    return formatted;
}

}

int start_console(const char* program_name)
{
    program = program_name;
    const bool keys_from_terminal = standard_input_is_terminal();
    full_screen = keys_from_terminal && standard_output_is_terminal();
    install_stop_handlers(pending_signal, full_screen);
    if (full_screen) {
        chosen_device = make_terminal_device(program_name);
        if (!chosen_device)
            return EXIT_TERMINAL_REFUSED;
    } else {
        // Someone types at a terminal but cannot see the screen: say why nothing is drawn.
        if (keys_from_terminal)
            std::fprintf(stderr,
                "%s: standard output is not a terminal, so nothing is drawn (stream mode); typed "
                "keys are read a line at a time and the last screen is written at the end\n",
                program_name);
        chosen_device = make_stream_device();
    }
    device = chosen_device.get();
    return 0;
}

int exit_status_after(int flow_status)
{
    switch (stop.cause) {
    case StopCause::none:
        // A signal that came after the last key was read, while the flow finished its work (a
        // save), ends the program as the signal asks once that work is done.
        return pending_signal != 0 ? 128 + pending_signal : flow_status;
    case StopCause::signal:
        return 128 + stop.signal_number;
    case StopCause::input_ended:
    case StopCause::terminal_lost:
        break;
    }
    return EXIT_INPUT_ENDED;
}

void note_stop_signals() { install_stop_handlers(pending_signal, false); }

int end_console(int flow_status)
{
    current_device().leave();
    if (stop.cause == StopCause::input_ended || stop.cause == StopCause::terminal_lost)
        std::fprintf(stderr, "%s: input ended\n", program);
    write_last_screen();
    // After the last screen, so that on a terminal they stand below it.
    for (const std::string& line : lines_at_end)
        std::fprintf(stderr, "%s\n", line.c_str());
    lines_at_end.clear();
    return exit_status_after(flow_status);
}

int end_for_lack_of_memory(const char* program_name)
{
    if (device != nullptr)
        device->leave();
    std::fprintf(stderr, "%s: not enough memory\n", program_name);
    return 1;
}

ConsoleStop console_stop() { return stop; }

bool console_stopped() { return stop.cause != StopCause::none; }

bool stop_came_from_outside()
{
    return stop.cause == StopCause::terminal_lost
        || (stop.cause == StopCause::signal
            && (stop.signal_number == SIGTERM || stop.signal_number == HANGUP_SIGNAL));
}

void report_at_end(std::string_view line) { lines_at_end.emplace_back(line); }

void stop_for_signal()
{
    if (!console_stopped())
        stop_console(StopCause::signal);
}

void use_console_device(ConsoleDevice* test_device)
{
    full_screen = false;
    device = test_device;
    screen = Screen {};
    keys.clear();
    stop = ConsoleStop {};
    lines_at_end.clear();
}

const Screen& console_screen() { return screen; }

void clear_screen() { screen_clear(screen); }

TextPosition set_text_position(int row, int column)
{
    return screen_set_position(screen, row, column);
}

TextPosition get_text_position() { return { screen.row, screen.column }; }

void show_cursor(bool on) { screen.cursor_shown = on; }

void out_text(std::string_view text) { screen_out_text(screen, text); }

void set_text_color(int color) { screen_set_text_color(screen, color); }

void set_background_color(int color) { screen_set_background_color(screen, color); }

void write_standard_output(std::string_view text) { screen_out_standard(screen, text); }

void write_standard_output(char character)
{
    screen_out_standard(screen, std::string_view(&character, 1));
}

int screen_printf(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int formatted = print_with(out_text, format, arguments);
    va_end(arguments);
    return formatted;
}

int standard_printf(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int formatted = print_with(
        static_cast<void (*)(std::string_view)>(write_standard_output), format, arguments);
    va_end(arguments);
    return formatted;
}

int get_key()
{
    while (keys.empty() && !console_stopped())
        fetch_keys(-1);
    if (console_stopped())
        return STOP_KEY;
    const int code = keys.front();
    keys.pop_front();
    return code;
}

int wait_key()
{
    const int code = get_key();
    if (code != EXTENDED_KEY)
        return code;
    const int scan_code = get_key();
    return scan_code == STOP_KEY ? STOP_KEY : EXTENDED_KEY_BASE + scan_code;
}

void pause_seconds(int seconds)
{
    if (keys.empty() && seconds > 0 && !console_stopped())
        fetch_keys(seconds * 1000);
}

std::size_t read_line(char* buffer, std::size_t capacity)
{
    // The cursor shows where the line is typed, also in a program that keeps it hidden.
    const bool cursor_was_shown = screen.cursor_shown;
    screen.cursor_shown = true;
    std::size_t length = 0;
    for (;;) {
        const int code = get_key();
        if (code == STOP_KEY) {
            length = 0;
            break;
        }
        if (code == ENTER_KEY)
            break;
        if (code == EXTENDED_KEY) {
            get_key(); // the scan code: no extended key means anything in a line
        } else if (code == BACKSPACE_KEY) {
            if (length > 0) {
                --length;
                erase_one_back();
            }
        } else if (code >= 32) {
            if (length + 1 < capacity) {
                buffer[length++] = static_cast<char>(code);
                out_text(std::string_view(&buffer[length - 1], 1));
            } else {
                ++screen.bells;
            }
        }
    }
    if (capacity > 0)
        buffer[length] = '\0';
    if (!console_stopped())
        out_text("\r\n");
    screen.cursor_shown = cursor_was_shown;
    return length;
}
