// Faults that must lose nothing: textedit killed while it saves, a save that runs out of room, and
// programs that must leave the game's files exactly as they were.
#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string TEXTEDIT = PROGRAM_DIR "/textedit";
const std::string GAMEHONOURS = PROGRAM_DIR "/gamehonours";

constexpr int FIRST_GOAL_NUMBER = 86;

void put_u16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// An XTRATEXT.DAT of one long text for each of the first goal numbers, large enough that writing
// it takes a while.
std::string long_extra_texts()
{
    const int numbers[] = { 86, 112, 518, 931, 961, 962, 963, 519, 943, 965, 966, 967, 87, 88, 89 };
    std::string file;
    for (int number : numbers) {
        const std::string text(3900, static_cast<char>('a' + number % 26));
        put_u16(file, static_cast<unsigned>(number));
        put_u16(file, static_cast<unsigned>(text.size() + 1));
        file += text;
        file += '\0';
    }
    put_u16(file, 0);
    return file;
}

// Opens the first goal text, types one character over its start, stores it and leaves (saving).
const std::string EDIT_AND_LEAVE
    = std::string("1") + std::to_string(FIRST_GOAL_NUMBER) + "\rX\x1b" + "0\r0";

ScratchDirectory& prepared(ScratchDirectory& folder, const std::string& extra_texts)
{
    write_textedit_samples(folder.path().string());
    write_file(folder / "XTRATEXT.DAT", extra_texts);
    return folder;
}

// Starts textedit in the folder with the keys on its standard input, and an option and its
// argument when given.
pid_t start_textedit(const ScratchDirectory& folder, const std::filesystem::path& keys_file,
    const char* option = nullptr, const char* argument = nullptr)
{
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(keys_file.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0
            || chdir(folder.path().c_str()) != 0)
            _exit(126);
        execl(TEXTEDIT.c_str(), TEXTEDIT.c_str(), option, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Waits until a file of the name is created in the folder that `watch` (an inotify descriptor)
// watches: false after ten seconds without it.
bool wait_for_creation(int watch, const std::string& name)
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd ready { watch, POLLIN, 0 };
        if (poll(&ready, 1, 10000) <= 0)
            return false;
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; got > 0 && at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && name == event->name)
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// An XTRATEXT.DAT whose save takes long enough for a signal to come during it: the known texts
// and a great many records of numbers that no item has, which every save writes again.
std::string slow_to_save_texts()
{
    std::string file = long_extra_texts();
    file.resize(file.size() - 2);
    const std::string text(65000, 'u');
    for (int record = 0; record < 400; ++record) {
        put_u16(file, 3000);
        put_u16(file, static_cast<unsigned>(text.size() + 1));
        file += text;
        file += '\0';
    }
    put_u16(file, 0);
    return file;
}

int wait_for(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct FileTimes {
    timespec modified;
    timespec changed;
};

FileTimes times_of(const std::filesystem::path& path)
{
    struct stat status { };
    stat(path.c_str(), &status);
    return { status.st_mtim, status.st_ctim };
}

bool same_times(const FileTimes& a, const FileTimes& b)
{
    return a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec
        && a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
}

// What saves of XTRATEXT.DAT leave beside it when they are killed.
std::vector<std::filesystem::path> temporary_files(const ScratchDirectory& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().rfind("XTRATEXT.DAT.", 0) == 0)
            found.push_back(entry.path());
    return found;
}

}

TEST(SaveFaults, KilledWhileItSavesLeavesTheOldFileOrTheNewOneWhole)
{
    const std::string old_file = long_extra_texts();
    ScratchDirectory keys;
    write_file(keys / "keys", EDIT_AND_LEAVE);

    // The new file is the old one with the first text's first character typed over.
    ScratchDirectory reference;
    prepared(reference, old_file);
    ASSERT_EQ(run_program(TEXTEDIT, reference.path(), EDIT_AND_LEAVE).exit_status, 0);
    const std::string new_file = read_file(reference / "XTRATEXT.DAT");
    ASSERT_NE(new_file, old_file);
    ASSERT_EQ(new_file.size(), old_file.size());

    // Time one whole run, then kill runs at moments spread over its later part.
    ScratchDirectory folder;
    prepared(folder, old_file);
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(wait_for(start_textedit(folder, keys / "keys")), 0);
    const auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - begun);

    // The kill moment walks towards the save: later after a kill that came before the save began,
    // earlier after one that came after it or after a run that ended first. A kill inside the
    // save leaves its unfinished new file beside the old one, under the one temporary name that
    // every save uses: however many saves are killed, one such file at most is ever left.
    std::mt19937 random(20261222);
    FileTimes leftover_before {};
    const long step = std::max<long>(whole_run.count() / 40, 50);
    std::uniform_int_distribution<long> jitter(-step, step);
    long moment = whole_run.count() * 3 / 4;
    int killed_while_saving = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        write_file(folder / "XTRATEXT.DAT", old_file);
        const pid_t run = start_textedit(folder, keys / "keys");
        usleep(static_cast<useconds_t>(std::max<long>(moment + jitter(random), 0)));
        kill(run, SIGKILL);
        const bool killed = wait_for(run) == 128 + SIGKILL;
        const std::string left = read_file(folder / "XTRATEXT.DAT");
        ASSERT_TRUE(left == old_file || left == new_file)
            << "attempt " << attempt << ": a file of " << left.size() << " bytes";
        const std::vector<std::filesystem::path> leftovers = temporary_files(folder);
        ASSERT_LE(leftovers.size(), 1u) << "attempt " << attempt;
        bool saving = false;
        if (!leftovers.empty()) {
            const FileTimes leftover = times_of(leftovers[0]);
            saving = !same_times(leftover, leftover_before);
            leftover_before = leftover;
        }
        if (saving)
            ++killed_while_saving;
        else if (killed && left == old_file)
            moment += step;
        else
            moment = std::max<long>(moment - step, 0);
    }
    EXPECT_GT(killed_while_saving, 0);

    // The next save that runs to its end takes the leftover away.
    write_file(folder / "XTRATEXT.DAT", old_file);
    ASSERT_EQ(wait_for(start_textedit(folder, keys / "keys")), 0);
    EXPECT_EQ(read_file(folder / "XTRATEXT.DAT"), new_file);
    EXPECT_TRUE(temporary_files(folder).empty());
}

TEST(SaveFaults, ASaveThatRunsOutOfRoomKeepsTheOldFileAndSaysSo)
{
    const std::string old_file = long_extra_texts();
    ScratchDirectory folder;
    prepared(folder, old_file);

    // A file size limit of half the file (in blocks of 512 bytes); going past it fails the write
    // instead of ending the program.
    const std::string limited = "ulimit -f " + std::to_string(old_file.size() / 2 / 512)
        + "; trap '' XFSZ; exec " + TEXTEDIT;
    const ProgramRun run = run_program("/bin/sh", folder.path(), EDIT_AND_LEAVE, { "-c", limited });
    // The failure waits for a key, and the keys have ended there.
    EXPECT_EQ(run.exit_status, 2);
    // The message goes on in the next row where the folder makes it long.
    const std::string next_row = screen_row(run.screen, 19);
    EXPECT_EQ(screen_row(run.screen, 18) + (next_row.empty() ? "" : " " + next_row),
        "Cannot write XTRATEXT.DAT in " + std::filesystem::canonical(folder.path()).string()
            + ": File too large. Press a key.")
        << run.screen;
    EXPECT_EQ(read_file(folder / "XTRATEXT.DAT"), old_file);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("XTRATEXT.DAT.", 0), std::string::npos)
            << "a temporary file was left: " << entry.path();
}

TEST(SaveFaults, ASigtermDuringTheLastSaveEndsWithItsStatusOnceTheSaveIsDone)
{
    struct Case {
        const char* name;
        std::string keys;
        const char* option;
        const char* argument;
    };
    const Case cases[] = {
        { "leaving the editor", EDIT_AND_LEAVE, nullptr, nullptr },
        { "--import", "", "--import", "texts.txt" },
    };
    const std::string old_file = slow_to_save_texts();
    for (const Case& c : cases) {
        ScratchDirectory folder;
        prepared(folder, old_file);
        write_file(folder / "texts.txt", std::string("86 \"new\"\n"));
        write_file(folder / "keys", c.keys);
        struct stat before { };
        ASSERT_EQ(stat((folder / "XTRATEXT.DAT").c_str(), &before), 0);
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_CREATE), 0);
        const pid_t run = start_textedit(folder, folder / "keys", c.option, c.argument);
        // The temporary file is there from the start of the save to its end.
        const bool saving = wait_for_creation(watch, "XTRATEXT.DAT.tmp");
        kill(run, SIGTERM);
        close(watch);
        ASSERT_TRUE(saving) << c.name;
        EXPECT_EQ(wait_for(run), 128 + SIGTERM) << c.name;
        // The save went to its end: a new file, no temporary file, nothing to recover.
        struct stat status { };
        ASSERT_EQ(stat((folder / "XTRATEXT.DAT").c_str(), &status), 0) << c.name;
        EXPECT_NE(status.st_ino, before.st_ino) << c.name;
        EXPECT_TRUE(temporary_files(folder).empty()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder / "XTRATEXT.SAV")) << c.name;
    }
}

TEST(UnchangedFiles, GamehonoursReadsTheGameFileWithoutTouchingIt)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_gamehonours_samples(folder.path().string()), 0);
    const std::filesystem::path game_file = folder / "GAMEFILE.DAT";
    const std::string bytes = read_file(game_file);
    const FileTimes before = times_of(game_file);
    usleep(20000);
    // Title, default folder and file, game 1, the stars, the same file again, game 2, then No.
    const ProgramRun run = run_program(GAMEHONOURS, folder.path(), "x\r\r1\rS\r2\rN\r");
    EXPECT_EQ(run.exit_status, 0) << run.screen << run.error;
    EXPECT_EQ(read_file(game_file), bytes);
    EXPECT_TRUE(same_times(times_of(game_file), before));
}
