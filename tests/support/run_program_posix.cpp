// Runs a program of ours in stream mode for the whole-program tests, on a POSIX system.
#include "run_program.h"
#include "scratch_path.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts programs by fork and exec with their standard streams redirected, and collects exit
// status, output and errors from files in a scratch folder. run_program() feeds all keys from a
// file and waits for the end, while RunningProgram holds a pipe open so that keys can be sent in
// parts. A child that cannot be set up ends with 126, and one whose exec fails with 127.
std::filesystem::path make_scratch_path()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hockey-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr)
        std::abort();
    return made;
}

namespace {

// Called only in the forked child, hence _exit(): exit() would run the parent's exit handlers and
// flush its copied buffers a second time.
void redirect(const std::filesystem::path& path, int flags, int target)
{
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0 || dup2(fd, target) < 0)
        _exit(126);
    close(fd);
}

// The exit code, or 128 + the signal that ended the process.
int end_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // For example, SIGKILL is signal 9 and gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// True when the process is blocked reading its standard input (system call 0 on descriptor 0).
bool reading_standard_input(pid_t process)
{
    // The kernel gives the call number in decimal and then the arguments in hexadecimal. If the
    // file cannot be read, both strings stay empty and the answer is false.
    std::ifstream call("/proc/" + std::to_string(process) + "/syscall");
    std::string number;
    std::string descriptor;
    call >> number >> descriptor;
    return number == "0" && descriptor == "0x0";
}

}

std::optional<ProgramUser> unprivileged_user()
{
    if (geteuid() != 0)
        return ProgramUser { geteuid(), getegid() };
    const passwd* nobody = getpwnam("nobody");
    // A "nobody" with user id 0 would still be root, so it does not count.
    if (nobody == nullptr || nobody->pw_uid == 0)
        return std::nullopt;
    const ProgramUser user { nobody->pw_uid, nobody->pw_gid };
    // The programs must be reachable by that user: try one.
    ScratchDirectory folder;
    // mkdtemp() makes the folder for its owner alone, so the user could not enter it before this.
    give_to(folder.path(), user);
    if (run_program(
            "/bin/sh", folder.path(), "", { "-c", "test -x " PROGRAM_DIR "/textedit" }, &user)
            .exit_status
        != 0)
        return std::nullopt;
    return user;
}

void give_to(const std::filesystem::path& path, const ProgramUser& user)
{
    // lchown() changes a link itself, and symlink_status() below does not follow one either, so
    // nothing outside the tree changes hands.
    if (lchown(path.c_str(), user.uid, user.gid) != 0)
        std::abort();
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        for (const auto& entry : std::filesystem::directory_iterator(path))
            give_to(entry.path(), user);
}

RunningProgram::RunningProgram(const std::string& program, const std::filesystem::path& directory)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        std::abort();
    child = fork();
    if (child == 0) {
        dup2(pipe_ends[0], 0);
        close(pipe_ends[0]);
        // If the child kept the writing end, its standard input would never reach an end, even
        // after finish() closes the parent's.
        close(pipe_ends[1]);
        redirect(io / "out", O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(io / "err", O_WRONLY | O_CREAT | O_TRUNC, 2);
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        // A pending alarm survives exec, so the limit holds for the program itself.
        alarm(RUN_TIME_LIMIT_SECONDS);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[0]);
    keys = pipe_ends[1];
}

RunningProgram::~RunningProgram()
{
    // After finish() both `keys` and `child` are -1 and nothing is left to do here; otherwise the
    // program is killed and reaped.
    if (keys >= 0)
        close(keys);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

void RunningProgram::send(std::string_view bytes)
{
    if (write(keys, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
}

bool RunningProgram::wait_until_waiting_for_keys()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int unread = 0;
        // 0 means that the child is still running.
        if (waitpid(child, nullptr, WNOHANG) != 0)
            return false;
        // Both conditions are needed: an empty pipe alone may mean the program is still working on
        // the last keys, and a read alone may be about to return with keys just sent.
        if (ioctl(keys, FIONREAD, &unread) == 0 && unread == 0 && reading_standard_input(child))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void RunningProgram::send_signal(int number) { kill(child, number); }

ProgramRun RunningProgram::finish()
{
    // Closing the pipe gives the program its end of input; waiting first could last until the
    // alarm.
    close(keys);
    keys = -1;
    ProgramRun run;
    int status = 0;
    if (waitpid(child, &status, 0) == child)
        run.exit_status = end_status(status);
    child = -1;
    run.screen = read_file(io / "out");
    run.error = read_file(io / "err");
    return run;
}

ProgramRun run_program(const std::string& program, const std::filesystem::path& directory,
    std::string_view keys, const std::vector<std::string>& arguments, const ProgramUser* user)
{
    ScratchDirectory io;
    write_file(io / "keys", keys);
    const std::filesystem::path out_path = io / "out";
    const std::filesystem::path err_path = io / "err";

    // `argv` points into these strings, so the vector must not change once the pointers are taken.
    std::vector<std::string> argv_text { program };
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        // The files are opened before the change of user, since the scratch folder belongs to the
        // calling user.
        redirect(io / "keys", O_RDONLY, 0);
        redirect(out_path, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(err_path, O_WRONLY | O_CREAT | O_TRUNC, 2);
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (user != nullptr && geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
            _exit(126);
        // This runs as the new user, who must be able to enter `directory`.
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        alarm(RUN_TIME_LIMIT_SECONDS);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    // If fork() fails, exit_status stays -1 and the output files, never made, read as "".
    if (child > 0 && waitpid(child, &status, 0) == child)
        run.exit_status = end_status(status);
    run.screen = read_file(out_path);
    run.error = read_file(err_path);
    return run;
}

void set_environment(const char* name, const char* value)
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}
