// The text console shared by the three programs: one 80x25 colour text screen written at a cursor,
// and a keyboard read key by key or line by line. Rows and columns count from 1.
//
// A program's main calls start_console first and returns what end_console gives (or, when the
// terminal cannot be used, start_console's status). On a terminal (standard input and output both
// terminals) the screen is drawn full-screen; otherwise the console runs in stream mode: every
// byte of standard input is a key and nothing is drawn while the program runs. When a signal asks
// the program to end, or no key can ever come (the input ran out, the terminal went away), key
// reads return STOP_KEY and every flow returns to main; a file operation that the signal
// interrupts says so, and its flow stops the console (stop_for_signal) and returns as well. At
// every end the last screen is written to standard output as UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;

// Key codes as the programs see them. A key without a character arrives as EXTENDED_KEY, then its
// scan code at the next get_key.
constexpr int EXTENDED_KEY = 0;
// What every key read gives once the program has to stop (see console_stop): the flow that reads
// it returns at once.
constexpr int STOP_KEY = -1;
constexpr int BACKSPACE_KEY = 8;
constexpr int TAB_KEY = 9;
constexpr int ENTER_KEY = 13;
constexpr int ESCAPE_KEY = 27;

constexpr int SCAN_F1 = 59; // F1 to F10 are 59 to 68
constexpr int SCAN_HOME = 71;
constexpr int SCAN_UP = 72;
constexpr int SCAN_PAGE_UP = 73;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_END = 79;
constexpr int SCAN_DOWN = 80;
constexpr int SCAN_PAGE_DOWN = 81;
constexpr int SCAN_INSERT = 82;
constexpr int SCAN_DELETE = 83;

// wait_key gives an extended key as EXTENDED_KEY_BASE plus its scan code.
constexpr int EXTENDED_KEY_BASE = 256;

// Exit status when no key can come while one is awaited. A signal that asks the program to end
// (SIGINT, SIGTERM, SIGHUP) ends it with 128 plus the signal's number.
constexpr int EXIT_INPUT_ENDED = 2;

struct TextPosition {
    int row;
    int column;
};

// Exit status when the terminal cannot show a screen (its type is unknown, it cannot move its
// cursor, there is no console to take over): start_console has said so on standard error.
constexpr int EXIT_TERMINAL_REFUSED = 1;

// Chooses the mode from standard input and output and installs the signal handlers. The name is
// the program's, for the messages. 0 when the console is ready; EXIT_TERMINAL_REFUSED, for main
// to return at once, when the terminal cannot be used.
[[nodiscard]] int start_console(const char* program_name);

// Gives the terminal back, writes the last screen to standard output and returns the exit status:
// after a stop that of the stop (with "PROGRAM: input ended" on standard error when the input ran
// out), otherwise the flow's own. main returns it.
int end_console(int flow_status);

// For main's catch of std::bad_alloc: gives the terminal back, writes "PROGRAM: not enough memory"
// on standard error and returns the exit status, 1. No last screen is written: that may need memory
// too.
int end_for_lack_of_memory(const char* program_name);

// Why key reads give STOP_KEY: a signal (its number), stream-mode input that ran out, or a
// terminal that went away. The terminal has already been given back then.
enum class StopCause { none, signal, input_ended, terminal_lost };
struct ConsoleStop {
    StopCause cause = StopCause::none;
    int signal_number = 0;
};
ConsoleStop console_stop();
bool console_stopped();
// True for a stop that the user's own keys did not ask for: a lost terminal (or a closed console
// window), SIGTERM or SIGHUP; not for Ctrl-C or stream-mode input that ran out.
bool stop_came_from_outside();
// The exit status that the flow's own status becomes: that of a stop, when there was one, or of a
// signal that asked the program to end after the last key read.
int exit_status_after(int flow_status);
// For a run without the console (an option's run): from here on a request to end (Ctrl-C,
// SIGTERM, SIGHUP) is only noted, so that the work under way (a save) is done whole, and
// exit_status_after then gives the signal's status.
void note_stop_signals();

// Keeps a line for standard error, written by end_console after the last screen, so that
// a script sees why a screen program failed while the screen keeps the DOS program's words (in
// full-screen mode a line written at once would be drawn over). The line is given without its end.
void report_at_end(std::string_view line);

// For a flow whose file operation a request to end interrupted (FileOpen::interrupted and the
// like): the console stops as a key read that the signal interrupted would stop it, so that the
// flow returns as for any other stop and the program ends with the signal's status.
void stop_for_signal();

// All cells blank in the current colours; cursor at row 1, column 1.
void clear_screen();
// Moves the cursor, clamped into the screen; returns where it was.
TextPosition set_text_position(int row, int column);
TextPosition get_text_position();
void show_cursor(bool on);

// Writes code page 437 bytes from the cursor in the current colours. CR moves to column 1, LF to
// column 1 of the next row; text wraps after column 80 and the screen scrolls up below row 25.
// Every other byte is a character.
void out_text(std::string_view text);

// Text colour 0 to 15, 16 to 31 the same blinking (taken modulo 32); background 0 to 7 (modulo 8).
void set_text_color(int color);
void set_background_color(int color);

// Standard output of the program: as out_text, except that BEL (7) sounds the bell and moves
// nothing.
void write_standard_output(std::string_view text);
void write_standard_output(char character);

// Waits for one key without echo and returns its code, 0 to 255, or STOP_KEY.
int get_key();
// Waits for one key and takes it whole: an extended key is EXTENDED_KEY_BASE plus its scan code.
// STOP_KEY after a stop.
int wait_key();
// Waits the seconds given; a key ends the wait early and stays waiting for the next read. After a
// stop it returns at once.
void pause_seconds(int seconds);

// Reads one line with echo at the cursor; Backspace corrects and Enter ends it, moving the cursor
// to column 1 of the next row. At most capacity - 1 characters are kept (a key beyond that sounds
// the bell); the buffer is always terminated. Returns the number of characters kept. After a stop
// the line is empty and the caller looks at console_stopped().
std::size_t read_line(char* buffer, std::size_t capacity);

// Formats into a 2,048-byte buffer (longer text is cut to 2,047 characters) and writes it with
// out_text, or onto standard output; returns the number of characters formatted. Formats are the
// program's own: any text from outside goes in through "%s".
[[gnu::format(printf, 1, 2)]] int screen_printf(const char* format, ...);
[[gnu::format(printf, 1, 2)]] int standard_printf(const char* format, ...);
