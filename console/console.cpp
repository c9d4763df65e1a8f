// The console operations over one screen model and a queue of typed-ahead keys.
#include "console.h"

#include "devices.h"
#include "screen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Keeps a screen model and a queue of key codes between the program and one device. Output calls
// change only the model, which becomes visible when fetch_keys shows it just before waiting on the
// device. The key calls take from the queue first and wait only when it is empty. A signal is
// merely noted as a number, and the ending itself runs later in normal code. Signals and ended
// input both give the terminal back, tell the stop handler and then go through end_program.
Screen screen;
std::deque<int> keys;
std::unique_ptr<ConsoleDevice> chosen_device;
ConsoleDevice* device = nullptr;
const char* program = "console";
ProgramEndHandler end_handler = nullptr;
StopHandler stop_handler = nullptr;
bool full_screen = false;

volatile std::sig_atomic_t pending_signal = 0;
void note_signal(int number) { pending_signal = number; }

void install_signal_handlers()
{
    struct sigaction action { };
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting for a key returns, and the key loop leaves by the normal path.
    action.sa_flags = 0;
    for (int number : { SIGINT, SIGTERM, SIGHUP })
        sigaction(number, &action, nullptr);
}

// With no device set, the one chosen earlier is used again, or a stream device is made, so output
// and key calls work even before start_console.
ConsoleDevice& current_device()
{
    if (device == nullptr) {
        if (!chosen_device)
            chosen_device = make_stream_device();
        device = chosen_device.get();
    }
    return *device;
}

void tell_stop_handler(StopCause cause, int signal_number)
{
    // The pointer is copied and cleared before the call, so a handler that gets back here finds
    // none and is not entered twice.
    const StopHandler handler = stop_handler;
    stop_handler = nullptr; // once: what it does may wait for nothing more
    if (handler != nullptr)
        handler(cause, signal_number);
}

[[noreturn]] void end_on_input_ended()
{
    // The terminal is given back first, so the message on standard error does not land on the full
    // screen.
    current_device().leave();
    tell_stop_handler(full_screen ? StopCause::terminal_lost : StopCause::input_ended, 0);
    if (end_handler == nullptr)
        std::fprintf(stderr, "%s: input ended\n", program);
    end_program(EXIT_INPUT_ENDED);
}

[[noreturn]] void end_on_signal()
{
    // One copy serves both uses: a second signal arriving meanwhile cannot make the handler's
    // number and the exit status differ. SIGINT, number 2, ends with 130.
    const int number = pending_signal;
    current_device().leave();
    tell_stop_handler(StopCause::signal, number);
    end_program(128 + number);
}

// Waits for keys (timeout_ms negative: without limit); a wait that times out adds none.
void fetch_keys(int timeout_ms)
{
    ConsoleDevice& current = current_device();
    current.show(screen);
    switch (current.read_keys(timeout_ms, keys)) {
    case KeyRead::keys:
    case KeyRead::timed_out:
        return;
    case KeyRead::ended:
        end_on_input_ended();
    case KeyRead::interrupted:
        break;
    }
    end_on_signal();
}

// Steps back, writes a blank and steps back again, since writing moves the cursor on. From row 3,
// column 1 it goes to the last column of row 2; at the top left corner it does nothing.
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

}

void start_console(const char* program_name)
{
    program = program_name;
    install_signal_handlers();
    // Both ends must be terminals: with either one redirected, the console runs in stream mode.
    full_screen = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (full_screen)
        chosen_device = make_terminal_device(program_name);
    else
        chosen_device = make_stream_device();
    device = chosen_device.get();
}

void end_program(int exit_status)
{
    // Leaving comes before the screen's text is printed, so the text stays on the ordinary
    // terminal. Callers may have left already, which a device must allow.
    current_device().leave();
    if (end_handler != nullptr)
        end_handler(exit_status);
    const std::string text = screen_as_text(screen);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::exit(exit_status);
}

void end_if_signalled()
{
    if (pending_signal != 0)
        end_on_signal();
}

void set_stop_handler(StopHandler handler) { stop_handler = handler; }

void use_console_device(ConsoleDevice* test_device)
{
    // Input that ends on a test device is then reported as input_ended, not as a lost terminal.
    full_screen = false;
    device = test_device;
    screen = Screen {};
    keys.clear();
}

void set_program_end_handler(ProgramEndHandler handler) { end_handler = handler; }

const Screen& console_screen() { return screen; }

int pending_console_signal() { return pending_signal; }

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

int get_key()
{
    // Typed-ahead keys are returned without showing the screen; an empty queue shows it and waits
    // without limit.
    while (keys.empty())
        fetch_keys(-1);
    const int code = keys.front();
    keys.pop_front();
    return code;
}

int wait_key()
{
    // An extended key takes two codes from the queue, so scan code 72 comes back as
    // EXTENDED_KEY_BASE + 72.
    const int code = get_key();
    if (code == EXTENDED_KEY)
        return EXTENDED_KEY_BASE + get_key();
    return code;
}

void pause_seconds(int seconds)
{
    // A key ends the pause early and stays queued for the next get_key. Keys already waiting skip
    // the pause altogether, and the screen is not shown then.
    if (keys.empty() && seconds > 0)
        fetch_keys(seconds * 1000);
}

std::size_t read_line(char* buffer, std::size_t capacity)
{
    std::size_t length = 0;
    for (;;) {
        const int code = get_key();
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
            // One place is kept for the final zero: a capacity of 8 takes 7 characters, and
            // further ones only ring the bell. Adding to length, not subtracting from capacity,
            // keeps a capacity of 0 from wrapping round.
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
    out_text("\r\n");
    return length;
}
