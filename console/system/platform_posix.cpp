// The console's needs of a POSIX system: signals, terminals and standard input as file descriptors.
#include "platform.h"

#include "system_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

// Implements the platform layer with POSIX calls. A signal handler stores the signal's number
// through the one shared pointer below, which install_stop_handlers must set first; the main
// program then sees it through pending_stop_signal or as an interrupted read. Text output goes
// through stdio, while input bypasses it with read. Thread placement works on affinity masks, and
// a mask that cannot be read leaves the scheduler in charge.
volatile std::sig_atomic_t* noted_signal = nullptr;

void note_signal(int number)
{
    if (noted_signal != nullptr)
        *noted_signal = number;
}

}

void install_stop_handlers(volatile std::sig_atomic_t& pending_signal, bool)
{
    // Set before the handlers go in, so that a signal arriving at once is already noted.
    noted_signal = &pending_signal;
    struct sigaction action { };
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting for a key returns, and the key loop leaves by the normal path.
    action.sa_flags = 0;
    for (int number : { SIGINT, SIGTERM, SIGHUP })
        sigaction(number, &action, nullptr);
}

int pending_stop_signal() { return noted_signal != nullptr ? *noted_signal : 0; }

bool standard_input_is_terminal() { return isatty(STDIN_FILENO) != 0; }

bool standard_output_is_terminal() { return isatty(STDOUT_FILENO) != 0; }

void use_binary_standard_streams() { }

StandardInput read_standard_input(unsigned char* bytes, std::size_t size, std::size_t& count)
{
    count = 0;
    const ssize_t got = read(STDIN_FILENO, bytes, size);
    // A size of 0 would also give 0 here and pass for the end of the input.
    if (got > 0) {
        count = static_cast<std::size_t>(got);
        return StandardInput::bytes;
    }
    if (got == 0)
        return StandardInput::ended;
    return errno == EINTR ? StandardInput::interrupted : StandardInput::failed;
}

void write_last_screen_text(std::string_view utf8)
{
    write_standard_text(stdout, utf8);
    std::fflush(stdout);
}

bool write_standard_text(std::FILE* stream, std::string_view utf8)
{
    // True means that stdio took the bytes; a failure to write out what it buffers can still show
    // at a later flush.
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

std::string home_folder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

std::string manual_reference(const char* program_name)
{
    return std::string("The manual page tells more: man ") + program_name;
}

SystemError last_system_error() { return errno; }

std::string system_error_text(SystemError error) { return std::strerror(error); }

std::string last_system_error_text() { return system_error_text(last_system_error()); }

std::vector<std::string> program_arguments(int argc, char* const* argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
}

std::uint64_t thread_processor_time()
{
    timespec used {};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0)
        return 0;
    // Widened before the multiplication, so that it is done in 64 bits: 2 s and 500 ns give
    // 2000000500.
    return static_cast<std::uint64_t>(used.tv_sec) * 1'000'000'000u
        + static_cast<std::uint64_t>(used.tv_nsec);
}

ThreadPlacement::ThreadPlacement()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // On failure cores_ stays empty, which turns place and release into no-ops.
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
        return;
    const int own = ::sched_getcpu();
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &cores) && core != own)
            cores_.push_back(core);
    }
    // With cores 0 to 3 allowed and the starter on 2, the order becomes 0, 1, 3, 2. A failed
    // sched_getcpu gives -1, which is kept out of CPU_ISSET.
    if (own >= 0 && own < CPU_SETSIZE && CPU_ISSET(own, &cores))
        cores_.push_back(own);
}

void ThreadPlacement::place(std::thread& thread)
{
    if (cores_.size() < 2)
        return;
    cpu_set_t core;
    CPU_ZERO(&core);
    // Wraps round when threads outnumber cores: with four cores the fifth thread gets the first
    // again.
    CPU_SET(cores_[next_++ % cores_.size()], &core);
    // A core that cannot be had leaves the thread where the system put it.
    (void)::pthread_setaffinity_np(thread.native_handle(), sizeof core, &core);
}

void ThreadPlacement::release() const
{
    // Must match the test in place: a thread that was never pinned has nothing to undo.
    if (cores_.size() < 2)
        return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (const int core : cores_)
        CPU_SET(core, &cores);
    (void)::sched_setaffinity(0, sizeof cores, &cores);
}

int usable_cores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(CPU_COUNT(&cores), 1);
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}
