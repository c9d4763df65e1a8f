// What the console needs of the operating system beyond the standard library: where keys come
// from, how a request to end reaches the program, and how the last screen is written. One
// implementation for POSIX systems (platform_posix.cpp) and one for Windows (platform_windows.cpp).
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Signals that a stop may name. Windows has no SIGHUP: a console that goes away is a lost terminal
// there, or SIGTERM in stream mode.
#ifdef SIGHUP
constexpr int HANGUP_SIGNAL = SIGHUP;
#else
constexpr int HANGUP_SIGNAL = 1;
#endif

// Makes a request to end (Ctrl-C, SIGTERM, SIGHUP; on Windows the console's control events) set
// pending_signal to its signal number, and makes a wait for keys return. On Windows in full-screen
// mode a console window that is closed (or a logoff, a shutdown) is the loss of the terminal
// instead, which the console device reports.
void install_stop_handlers(volatile std::sig_atomic_t& pending_signal, bool full_screen);
// The number of the signal that asked the program to end since the stop handlers were installed,
// 0 while none has: for a blocking call that failed, whose failure is then the signal's.
int pending_stop_signal();

// Whether standard input and standard output are a terminal (on Windows a console, which NUL is
// not).
bool standard_input_is_terminal();
bool standard_output_is_terminal();

// Standard input, output and error carry bytes as they are: no CR LF translation, no end at byte
// 26. The console does it when the program starts.
void use_binary_standard_streams();
// What a read of standard input gave.
enum class StandardInput {
    bytes, // `count` bytes, at least one
    ended, // the end of the input
    interrupted, // a request to end came during the read
    failed,
};
// Reads up to size bytes of standard input; `count` gets how many.
[[nodiscard]] StandardInput read_standard_input(
    unsigned char* bytes, std::size_t size, std::size_t& count);

// Writes the last screen, given as UTF-8, to standard output: as characters to a console, as the
// bytes themselves to a file or pipe.
void write_last_screen_text(std::string_view utf8);
// Writes UTF-8 text, in whole characters, to standard output or standard error (the stream given)
// as write_last_screen_text does, without flushing a file or pipe. False when not all of it was
// taken; a console that takes no characters is given the bytes, so that the stream's error state
// (std::ferror) tells of a failure there too.
bool write_standard_text(std::FILE* stream, std::string_view utf8);

// The last line of --help: where the whole description of the program is (its manual page; on
// Windows the README.txt that comes with the programs).
std::string manual_reference(const char* program_name);

// The user's home folder, which "~" names, or "" when it is not known.
std::string home_folder();

// The program's arguments after its name, as UTF-8: on POSIX systems argv as it is; on Windows
// the command line as the system holds it, in UTF-16, so that a name that the ANSI code page has
// no place for arrives whole.
std::vector<std::string> program_arguments(int argc, char* const* argv);

// How many cores the program may run on: those that its affinity (taskset, a container's share)
// leaves it, at least one.
int usable_cores();

// Starts threads each on a core of its own. A new thread begins on the core of the thread that
// started it and, on Linux, can wait there behind that thread for milliseconds before the system
// moves it to a core that is idle. Made by the starting thread, a ThreadPlacement takes the cores
// that thread may run on; `place` moves a thread just started to the next of them, the starting
// thread's own core last, and `release`, called by a placed thread once `place` is done for it,
// lets it run on all of them again. On Windows, which gives a thread that is ready to run an idle
// processor, it does nothing.
class ThreadPlacement {
public:
    ThreadPlacement();
    void place(std::thread& thread);
    void release() const;

private:
    std::vector<int> cores_; // the starting thread's own last
    std::size_t next_ = 0;
};

// The processor time that the calling thread has used, in nanoseconds (0 where it cannot be told):
// to weigh two ways of doing the same work by what they cost, whatever else runs meanwhile.
std::uint64_t thread_processor_time();
