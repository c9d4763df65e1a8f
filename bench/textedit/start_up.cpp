// Times a command against another, run in turn (A B A B ...) so that a drift in the machine's speed
// moves both alike, and prints the median wall time of each and the median of the pairs' ratios.
// Each command runs with standard input from /dev/null and its output thrown away; the first
// command's exit status must be the one given, every run.
//
//   start_up RUNS STATUS -- COMMAND_A ... -- COMMAND_B ...
#include <spawn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double now_seconds()
{
    timespec time {};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Runs the command once; returns its wall seconds and sets status to its exit status (-1 when it
// did not exit normally).
double run_once(char* const* command, int& status)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = now_seconds();
    pid_t child = -1;
    if (posix_spawn(&child, command[0], &actions, nullptr, command, environ) != 0) {
        std::perror(command[0]);
        std::exit(1);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    const double seconds = now_seconds() - start;
    posix_spawn_file_actions_destroy(&actions);
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return seconds;
}

const char* name_of(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: start_up RUNS STATUS -- COMMAND_A ... -- COMMAND_B ...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int wanted_status = std::atoi(argv[2]);
    std::vector<char*> a(argv + 4, argv + argc);
    const auto separator = std::find_if(
        a.begin(), a.end(), [](const char* word) { return std::strcmp(word, "--") == 0; });
    if (runs < 1 || separator == a.end() || separator == a.begin() || separator + 1 == a.end()) {
        std::fprintf(stderr, "start_up: give RUNS, STATUS and two commands\n");
        return 2;
    }
    std::vector<char*> b(separator + 1, a.end());
    a.erase(separator, a.end());
    a.push_back(nullptr);
    b.push_back(nullptr);

    std::vector<double> times_a;
    std::vector<double> times_b;
    std::vector<double> ratios;
    int status = 0;
    // One run of each first, not counted, so that both start from a warm page cache.
    run_once(a.data(), status);
    run_once(b.data(), status);
    for (int i = 0; i < runs; ++i) {
        const double seconds_a = run_once(a.data(), status);
        if (status != wanted_status) {
            std::fprintf(
                stderr, "start_up: %s ended with status %d, not %d\n", a[0], status, wanted_status);
            return 1;
        }
        const double seconds_b = run_once(b.data(), status);
        times_a.push_back(seconds_a);
        times_b.push_back(seconds_b);
        ratios.push_back(seconds_a / seconds_b);
    }
    std::printf("  %-24s median %.3f ms\n", name_of(a[0]), median(times_a) * 1e3);
    std::printf("  %-24s median %.3f ms\n", name_of(b[0]), median(times_b) * 1e3);
    std::printf("  ratio                    median %.3f of %d pairs (goal: at most 1.25)\n",
        median(ratios), runs);
    return 0;
}
