// The console's needs of Windows: the console's control events in place of signals, console
// handles for terminals, and standard input read through its handle.
#include "windows_console.h"

#include "platform.h"
#include "system_error.h"
#include "windows_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <thread>

namespace {

constexpr char CTRL_Z = 26;
// How long a line read at the console that Ctrl-C cut short waits for the control event.
constexpr DWORD CONTROL_EVENT_WAIT_MS = 1000;
// A read of standard input is cancelled this many times, at this interval, for Ctrl-C; for the
// console's closing, as long as the read lasts.
constexpr int CANCEL_ATTEMPTS = 100;
constexpr int UNTIL_THE_READ_ENDS = -1;
constexpr DWORD CANCEL_INTERVAL_MS = 10;
// The most that one read asks for or one console write gives.
constexpr std::size_t LARGEST_READ = std::size_t { 1 } << 30;
constexpr std::size_t LARGEST_CONSOLE_PIECE = 4096;

volatile std::sig_atomic_t* noted_signal = nullptr;
bool closing_ends_full_screen = false;
std::atomic<bool> closing { false };
HANDLE wake_event = nullptr;
// The thread that reads standard input, and whether it is inside that read now.
HANDLE main_thread = nullptr;
std::atomic<bool> reading_standard_input { false };

void note_signal(int number)
{
    if (noted_signal != nullptr)
        *noted_signal = number;
}

bool signal_noted() { return noted_signal != nullptr && *noted_signal != 0; }

void wake()
{
    if (wake_event != nullptr)
        ::SetEvent(wake_event);
}

// A read of standard input that blocks (a pipe that nothing writes to) is cancelled, so that the
// stream device sees the signal. Only that read: a file being saved is never cut short. A read
// that is about to begin misses the cancel, which is therefore repeated while the read lasts.
void cancel_standard_input_read(int attempts)
{
    if (main_thread == nullptr)
        return;
    for (int attempt = 0; attempt != attempts && reading_standard_input.load(); ++attempt) {
        ::CancelSynchronousIo(main_thread);
        ::Sleep(CANCEL_INTERVAL_MS);
    }
}

BOOL WINAPI on_control_event(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        note_signal(SIGINT);
        wake();
        cancel_standard_input_read(CANCEL_ATTEMPTS);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (closing_ends_full_screen)
            closing.store(true);
        else
            note_signal(SIGTERM);
        wake();
        cancel_standard_input_read(UNTIL_THE_READ_ENDS);
        // Windows ends the process as soon as this returns. The program ends it instead, when main
        // returns, with the console given back and what it had to keep written.
        for (;;)
            ::Sleep(INFINITE);
    default:
        return FALSE;
    }
}

// For raise(): the C runtime's signals end the program as the console's control events do. The
// runtime puts the default back before it calls a handler, so the handler comes back too.
void on_runtime_signal(int number)
{
    std::signal(number, on_runtime_signal);
    note_signal(number);
    wake();
}

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// A read at the console that gave nothing: a line that Ctrl-C ended, whose control event comes on
// a thread of its own, perhaps a moment later. Interrupted when it came, the end otherwise.
StandardInput nothing_from_console()
{
    if (!signal_noted() && wake_event != nullptr)
        ::WaitForSingleObject(wake_event, CONTROL_EVENT_WAIT_MS);
    return signal_noted() ? StandardInput::interrupted : StandardInput::ended;
}

bool write_to_console(HANDLE console, const wchar_t* text, std::size_t length)
{
    while (length > 0) {
        const DWORD piece = static_cast<DWORD>(std::min(length, LARGEST_CONSOLE_PIECE));
        DWORD written = 0;
        if (!::WriteConsoleW(console, text, piece, &written, nullptr) || written == 0)
            return false;
        text += written;
        length -= written;
    }
    return true;
}

// How much of a line to convert at once: a line of a screen or a report is short, but a longer
// one is converted all the same, in pieces cut between characters.
std::size_t console_piece(std::string_view line)
{
    std::size_t piece = std::min(line.size(), LARGEST_CONSOLE_PIECE);
    while (piece < line.size() && piece > 0
        && (static_cast<unsigned char>(line[piece]) & 0xC0) == 0x80)
        --piece;
    return piece > 0 ? piece : std::min(line.size(), LARGEST_CONSOLE_PIECE);
}

// UTF-8 as UTF-16 on the console, each line ended by CR LF so that the console goes back to the
// start of the next line whatever its output mode; bytes that are no UTF-8 show as U+FFFD. How
// much of the text the console took: all of it, or what came before the piece it refused.
std::size_t write_utf8_to_console(HANDLE console, std::string_view utf8)
{
    std::wstring wide;
    std::size_t done = 0;
    while (done < utf8.size()) {
        const std::string_view rest = utf8.substr(done);
        if (rest.front() == '\n') {
            if (!write_to_console(console, L"\r\n", 2))
                return done;
            ++done;
            continue;
        }
        const std::size_t piece = console_piece(rest.substr(0, rest.find('\n')));
        const int size = static_cast<int>(piece);
        const int needed = ::MultiByteToWideChar(CP_UTF8, 0, rest.data(), size, nullptr, 0);
        if (needed > 0) {
            wide.resize(static_cast<std::size_t>(needed));
            ::MultiByteToWideChar(CP_UTF8, 0, rest.data(), size, wide.data(), needed);
            if (!write_to_console(console, wide.data(), wide.size()))
                return done;
        }
        done += piece;
    }
    return done;
}

// Whether standard output or standard error is a console, asked once: the handles stay.
bool stream_is_console(std::FILE* stream)
{
    static const bool output = is_console(::GetStdHandle(STD_OUTPUT_HANDLE));
    static const bool error = is_console(::GetStdHandle(STD_ERROR_HANDLE));
    if (stream == stdout)
        return output;
    return stream == stderr && error;
}

// The C runtime's own splitter of the command line, the one that made argv, in UTF-16; in no
// header. The wildcard and new-handler settings are the ones the program's start gave it.
struct RuntimeStartInfo {
    int new_mode;
};
extern "C" int __cdecl __wgetmainargs(int* count, wchar_t*** arguments, wchar_t*** environment,
    int wildcards, RuntimeStartInfo* start);
extern "C" int _dowildcard;
extern "C" int _newmode;

// Whether argv holds the arguments that the program was started with, as the runtime keeps them
// (main is given a copy of them).
bool is_runtime_argv(int argc, char* const* argv)
{
    if (argc != __argc || __argv == nullptr)
        return false;
    for (int i = 1; i < argc; ++i)
        if (argv[i] == nullptr || __argv[i] == nullptr || std::strcmp(argv[i], __argv[i]) != 0)
            return false;
    return true;
}

} // namespace

HANDLE console_wake_event() { return wake_event; }

void note_console_interrupt()
{
    note_signal(SIGINT);
    wake();
}

void install_stop_handlers(volatile std::sig_atomic_t& pending_signal, bool full_screen)
{
    noted_signal = &pending_signal;
    closing_ends_full_screen = full_screen;
    if (wake_event == nullptr)
        wake_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (main_thread == nullptr
        && !::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
            &main_thread, 0, FALSE, DUPLICATE_SAME_ACCESS))
        main_thread = nullptr;
    // The runtime's signals first: the handler registered last is asked first, and the runtime
    // has one of its own for SIGINT.
    std::signal(SIGINT, on_runtime_signal);
    std::signal(SIGTERM, on_runtime_signal);
    ::SetConsoleCtrlHandler(on_control_event, TRUE);
}

int pending_stop_signal() { return noted_signal != nullptr ? *noted_signal : 0; }

bool platform_console_closing() { return closing.load(); }

bool standard_input_is_terminal() { return is_console(::GetStdHandle(STD_INPUT_HANDLE)); }

bool standard_output_is_terminal() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }

void use_binary_standard_streams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

StandardInput read_standard_input(unsigned char* bytes, std::size_t size, std::size_t& count)
{
    count = 0;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const DWORD wanted = static_cast<DWORD>(std::min(size, LARGEST_READ));
    DWORD got = 0;
    BOOL read = FALSE;
    DWORD error = ERROR_OPERATION_ABORTED;
    reading_standard_input.store(true);
    // A signal that came before the read began would find no read to cancel.
    if (!signal_noted()) {
        read = ::ReadFile(input, bytes, wanted, &got, nullptr);
        error = read ? ERROR_SUCCESS : ::GetLastError();
    }
    reading_standard_input.store(false);
    if (read) {
        if (got == 0)
            return is_console(input) ? nothing_from_console() : StandardInput::ended;
        // At the console a line that begins with Ctrl-Z ends the input, as Ctrl-D does on a
        // POSIX terminal.
        if (bytes[0] == CTRL_Z && is_console(input))
            return StandardInput::ended;
        count = got;
        return StandardInput::bytes;
    }
    switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_HANDLE_EOF:
        return StandardInput::ended;
    case ERROR_OPERATION_ABORTED:
        return StandardInput::interrupted;
    default:
        return StandardInput::failed;
    }
}

void write_last_screen_text(std::string_view utf8)
{
    std::fflush(stdout);
    write_standard_text(stdout, utf8);
    std::fflush(stdout);
}

bool write_standard_text(std::FILE* stream, std::string_view utf8)
{
    if (stream_is_console(stream)) {
        // What the stream holds comes first.
        std::fflush(stream);
        const HANDLE console
            = ::GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
        const std::size_t taken = write_utf8_to_console(console, utf8);
        if (taken == utf8.size())
            return true;
        utf8.remove_prefix(taken);
    }
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

// A value that is no whole UTF-16 gives a home that names no folder, rather than USERPROFILE's.
std::string home_folder()
{
    for (const wchar_t* name : { L"HOME", L"USERPROFILE" }) {
        const wchar_t* value = ::_wgetenv(name);
        if (value != nullptr && *value != L'\0')
            return utf8_of_any(value);
    }
    return std::string();
}

std::string manual_reference(const char* program_name)
{
    return std::string("README.txt, which comes with ") + program_name + ".exe, tells more.";
}

// The C runtime's file calls set errno and often leave the Win32 error as it was: a Win32 error
// is taken when one is set, errno otherwise.
SystemError last_system_error()
{
    const DWORD error = ::GetLastError();
    if (error != ERROR_SUCCESS && error <= static_cast<DWORD>(INT_MAX))
        return static_cast<SystemError>(error);
    return -errno;
}

std::string system_error_text(SystemError error)
{
    if (error <= 0)
        return std::strerror(-error);
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0 && text != nullptr)
        utf8 = utf8_of_any(std::wstring_view(text, length));
    if (text != nullptr)
        ::LocalFree(text);
    // The system's messages end in a stop and CR LF.
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' '))
        utf8.pop_back();
    if (!utf8.empty() && utf8.back() == '.')
        utf8.pop_back();
    if (utf8.empty())
        utf8 = "system error " + std::to_string(error);
    return utf8;
}

std::string last_system_error_text() { return system_error_text(last_system_error()); }

// The runtime's argv is split again from the command line in UTF-16, by the same rules, so each
// argument is the one that argv has in the ANSI code page, whole. Any other argv (a test's own)
// is taken as it is, as UTF-8.
std::vector<std::string> program_arguments(int argc, char* const* argv)
{
    if (is_runtime_argv(argc, argv)) {
        int count = 0;
        wchar_t** arguments = nullptr;
        wchar_t** environment = nullptr;
        RuntimeStartInfo start { _newmode };
        __wgetmainargs(&count, &arguments, &environment, _dowildcard, &start);
        if (arguments != nullptr && count == argc) {
            std::vector<std::string> utf8;
            for (int i = 1; i < count; ++i)
                utf8.push_back(utf8_of_any(arguments[i]));
            return utf8;
        }
    }
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
}

std::uint64_t thread_processor_time()
{
    FILETIME created {};
    FILETIME ended {};
    FILETIME kernel {};
    FILETIME user {};
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user))
        return 0;
    const auto hundreds = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (hundreds(kernel) + hundreds(user)) * 100;
}

ThreadPlacement::ThreadPlacement() = default;

void ThreadPlacement::place(std::thread&) { }

void ThreadPlacement::release() const { }

int usable_cores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        for (; process != 0; process &= process - 1)
            ++count;
        return count;
    }
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}
