// Runs a program of ours in stream mode, as a script would: keys in, final screen and files out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramRun {
    int exit_status = -1; // the exit code, or 128 + the signal that ended it
    std::string screen; // standard output: the last screen as UTF-8 text
    std::string error; // standard error
};

// A user to run a program as, for files that the program may not read or write.
struct ProgramUser {
    unsigned uid;
    unsigned gid;
};

// A user without privileges: ourselves when we are not root, otherwise "nobody" when that user
// exists and may run the programs in PROGRAM_DIR. Tests of permissions skip without one.
std::optional<ProgramUser> unprivileged_user();
// Gives a file or folder (and everything in it) to the user.
void give_to(const std::filesystem::path& path, const ProgramUser& user);

// Every run ends within this time: a program still running then is killed by SIGALRM (exit status
// 142), so that a program that hangs fails its test instead of stalling the suite.
constexpr unsigned RUN_TIME_LIMIT_SECONDS = 60;

// Starts `program` in `directory` with the keys as its standard input and waits for it to end,
// as `user` when one is given.
ProgramRun run_program(const std::string& program, const std::filesystem::path& directory,
    std::string_view keys, const std::vector<std::string>& arguments = {},
    const ProgramUser* user = nullptr);

// Sets an environment variable of this process (and so of the programs it starts); nullptr
// removes it.
void set_environment(const char* name, const char* value);

// Row 1 to 25 of a final screen as run_program gives it ("" past the last row written).
std::string screen_row(const std::string& screen, int row);

// A fresh directory that is removed with everything in it when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes);
void write_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
std::string read_file(const std::filesystem::path& path);
// Every entry of a folder, one a line in name order: the size and a hash of what a file holds,
// where a link points, the kind of anything else; to tell that nothing in it was made, changed or
// removed.
std::string folder_contents(const std::filesystem::path& folder);

// A program running in stream mode whose keys are sent a part at a time, for runs that must meet
// at a given moment (two editors, a signal while an edit is pending).
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::filesystem::path& directory);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void send(std::string_view keys);
    // Waits until the program has taken every key sent and waits for the next: false when it
    // ended instead or took more than ten seconds.
    bool wait_until_waiting_for_keys();
    void send_signal(int number);
    int process_id() const { return child; }
    // Ends the keys and waits for the program to end.
    ProgramRun finish();

private:
    int child = -1; // the process id
    int keys = -1;
    ScratchDirectory io;
};
