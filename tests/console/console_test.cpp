/*
 * Drives the console's key, line and screen functions and checks the codes they return and the
 * screen they leave. Most tests put a scripted device in place of the terminal: it hands out one
 * batch of keys for each read and records the waits and shows asked of it. The fixture sets that
 * device before each test and takes it away afterwards, because the console functions reach it
 * through shared state and not through an argument. The stream mode tests run the key_echo program
 * as a separate process, since there the bytes of standard input and the exit status matter.
 * Several tests count on a fresh screen with the text position at row 1, column 1.
 */
#include "console.h"
#include "device.h"

#include "run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keys handed over in the batches a test gives; the screen of each show is kept.
class ScriptedDevice : public ConsoleDevice {
public:
    // Each inner vector answers one read_keys call. Splitting keys over two batches forces the
    // console to come back for the second.
    std::deque<std::vector<int>> batches;
    // The wait asked for by each read, in milliseconds; -1 is a wait without limit.
    std::vector<int> timeouts;
    int shows = 0;
    // Whether the cursor was visible at each show, which the final screen can no longer tell.
    std::vector<bool> cursors_shown;

    void show(const Screen& screen) override
    {
        ++shows;
        cursors_shown.push_back(screen.cursor_shown);
    }
    KeyRead read_keys(
        int timeout_ms, std::deque<int>& keys, const volatile std::sig_atomic_t&) override
    {
        timeouts.push_back(timeout_ms);
        // Without batches left, a limited wait runs out and an unlimited one finds the input
        // ended. A pause can thus finish normally in a test, while a key read stops the console
        // instead of hanging.
        if (batches.empty())
            return timeout_ms >= 0 ? KeyRead::timed_out : KeyRead::ended;
        for (int code : batches.front())
            keys.push_back(code);
        batches.pop_front();
        return KeyRead::keys;
    }
    void leave() override { ++leaves; }
    int leaves = 0;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { use_console_device(&device); }
    // The console must let go of the device before the fixture, which owns it, is destroyed.
    void TearDown() override { use_console_device(nullptr); }
    std::string row(int r) const { return screen_row_text(console_screen(), r); }

    ScriptedDevice device;
};

}

TEST_F(ConsoleTest, KeysTypedAheadComeInOrderAndExtendedKeysInTwoCodes)
{
    device.batches = { { 'a', 0, SCAN_UP, 'b' } };
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(get_key(), 0);
    EXPECT_EQ(get_key(), SCAN_UP);
    EXPECT_EQ(get_key(), 'b');
    // All four codes came from one batch, so the console had to show the screen and wait only
    // once.
    EXPECT_EQ(device.shows, 1);
}

TEST_F(ConsoleTest, WaitKeyTakesAnExtendedKeyWhole)
{
    // The 0 and its scan code arrive in separate reads, so wait_key has to read again before it
    // can put the two together.
    device.batches = { { 0 }, { SCAN_DELETE, 'x' } };
    EXPECT_EQ(wait_key(), EXTENDED_KEY_BASE + SCAN_DELETE);
    EXPECT_EQ(wait_key(), 'x');
}

TEST_F(ConsoleTest, PauseEndsOnAKeyAndLeavesItWaiting)
{
    device.batches = { { 'k' } };
    pause_seconds(2);
    EXPECT_EQ(device.timeouts, std::vector<int> { 2000 });
    pause_seconds(2); // a key is waiting: no wait at all
    EXPECT_EQ(device.timeouts.size(), 1u);
    EXPECT_EQ(get_key(), 'k');
    // The key is gone and no batch is left, so this pause asks for its full second and times out.
    pause_seconds(1);
    EXPECT_EQ(device.timeouts.back(), 1000);
}

TEST_F(ConsoleTest, ReadLineEchoesCorrectsAndEndsOnTheNextRow)
{
    set_text_position(5, 10);
    // The backspace removes the c and the left arrow is ignored with both its codes, so "abc"
    // becomes "ab" and then "abd".
    device.batches = { { 'a', 'b', 'c', BACKSPACE_KEY, 0, SCAN_LEFT, 'd', ENTER_KEY } };
    char line[10];
    EXPECT_EQ(read_line(line, sizeof line), 3u);
    EXPECT_STREQ(line, "abd");
    EXPECT_EQ(row(5), "         abd");
    EXPECT_EQ(get_text_position().row, 6);
    EXPECT_EQ(get_text_position().column, 1);
}

TEST_F(ConsoleTest, ReadLineNeverStoresPastItsCapacity)
{
    device.batches = { { 'a', 'b', 'c', 'd', 'e', ENTER_KEY } };
    // The filling of x makes a missing terminator show. Of the 4 places one is for the terminator,
    // so d and e are refused with a bell each.
    char line[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_EQ(read_line(line, sizeof line), 3u);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(row(1), "abc");
    EXPECT_EQ(console_screen().bells, 2u);
}

TEST_F(ConsoleTest, ReadLineBackspaceAtColumnOneReachesThePreviousRow)
{
    // The a goes to row 3, column 80, and the b wraps to row 4. The second backspace must step
    // back up a row, so that z lands where a stood.
    set_text_position(3, 80);
    device.batches = { { 'a', 'b', BACKSPACE_KEY, BACKSPACE_KEY, 'z', ENTER_KEY } };
    char line[8];
    read_line(line, sizeof line);
    EXPECT_STREQ(line, "z");
    EXPECT_EQ(row(3).back(), 'z');
    EXPECT_EQ(row(4), "");
}

TEST_F(ConsoleTest, ReadLineShowsTheCursorWhileItReadsAndThenPutsItBack)
{
    show_cursor(false);
    // Two batches make the console show the screen twice during one line, and the cursor must be
    // visible both times.
    device.batches = { { 'a' }, { ENTER_KEY } };
    char line[8];
    read_line(line, sizeof line);
    EXPECT_EQ(device.cursors_shown, (std::vector<bool> { true, true }));
    EXPECT_FALSE(console_screen().cursor_shown);

    show_cursor(true);
    device.batches = { { ENTER_KEY } };
    read_line(line, sizeof line);
    EXPECT_TRUE(console_screen().cursor_shown);
}

TEST_F(ConsoleTest, StandardOutputAndColoursReachTheScreen)
{
    set_text_color(14);
    set_background_color(1);
    clear_screen();
    write_standard_output("Hi\a");
    write_standard_output('!');
    // The bell character is counted but takes no cell. Cell 79, the last of row 1, holds no text
    // and so tells whether clearing used the background colour.
    EXPECT_EQ(row(1), "Hi!");
    EXPECT_EQ(console_screen().bells, 1u);
    EXPECT_EQ(console_screen().cells[0].text_color, 14);
    EXPECT_EQ(console_screen().cells[79].background_color, 1);
    show_cursor(false);
    EXPECT_FALSE(console_screen().cursor_shown);
}

TEST_F(ConsoleTest, InputEndingEndsTheProgramWithStatusTwo)
{
    ASSERT_EQ(start_console("tester"), 0);
    // The device is set again after start_console so that the keys still come from the script.
    use_console_device(&device);
    out_text("shown");
    // The statement runs in a child process. Having no batches, the device reports the end of
    // input, and end_console turns the 0 given to it into the status for that; 99 would mean that
    // some other key came.
    EXPECT_EXIT(std::exit(get_key() == STOP_KEY ? end_console(0) : 99),
        ::testing::ExitedWithCode(EXIT_INPUT_ENDED), "tester: input ended");
}

TEST_F(ConsoleTest, LackOfMemoryGivesTheTerminalBackAndEndsWithOneAndAMessage)
{
    out_text("shown");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(end_for_lack_of_memory("tester"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // no last screen
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tester: not enough memory\n");
    EXPECT_EQ(device.leaves, 1);
}

namespace {

const std::string KEY_ECHO = PROGRAM_DIR "/key_echo";

}

// Stream mode through a real process: every byte a key, LF and CR LF one Enter, 0 an extended key.
TEST(StreamMode, BytesBecomeKeyCodes)
{
    ScratchDirectory folder;
    // The length is given because the bytes include zeros. After a 0 the next byte is a scan code
    // taken as it is, so the line feed there gives 10 and not 13.
    const ProgramRun run
        = run_program(KEY_ECHO, folder.path(), std::string("a\n\r\n\r\0\n\0H\xE9", 10));
    EXPECT_EQ(run.exit_status, EXIT_INPUT_ENDED);
    EXPECT_EQ(run.error, "key_echo: input ended\n");
    EXPECT_EQ(screen_row(run.screen, 1), "97 13 13 13 0 10 0 72 233");
}

// A signal that came while the program was busy ends it at its next key read, also when the input
// stays open and silent.
TEST(StreamMode, ASignalPendingBeforeAKeyReadEndsTheProgram)
{
    int input[2];
    // The parent keeps the write end open and writes nothing, so the child's read would neither
    // get a byte nor see the end of the input.
    ASSERT_EQ(::pipe(input), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child may leave only through exec or _exit; otherwise it would go on running the tests
    // as a second copy.
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::execl(KEY_ECHO.c_str(), KEY_ECHO.c_str(), "terminate", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    // The write end stays open; should the program wait for a key after all, it is stopped here.
    int status = 0;
    pid_t ended = 0;
    // Waits at most 500 times 10 ms, about 5 seconds, without blocking, so that a program that
    // hangs fails the test and does not stall it.
    for (int waited = 0; ended == 0 && waited < 500; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            ::usleep(10'000);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(input[1]);
    ASSERT_NE(ended, 0) << "still waiting for a key";
    // The program must exit by itself with 128 plus the signal's number, 143 for SIGTERM; being
    // killed by the signal would not count as an exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

TEST(StreamMode, ReadLineTakesTheSameBytes)
{
    ScratchDirectory folder;
    const ProgramRun run = run_program(KEY_ECHO, folder.path(), "ab\bc\r\n", { "line" });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.screen, "ac\n[ac]\n");
}

TEST_F(ConsoleTest, OnceTheKeysHaveEndedEveryReadGivesTheStopKey)
{
    device.batches = { { 'a' } };
    EXPECT_EQ(get_key(), 'a');
    EXPECT_FALSE(console_stopped());
    EXPECT_EQ(get_key(), STOP_KEY);
    EXPECT_EQ(console_stop().cause, StopCause::input_ended);
    // Whatever a flow still reads on its way out returns at once.
    EXPECT_EQ(wait_key(), STOP_KEY);
    // The old text must be replaced by an empty line even though nothing was read, or a caller
    // would take it for input.
    char line[8] = "old";
    EXPECT_EQ(read_line(line, sizeof line), 0u);
    EXPECT_STREQ(line, "");
    pause_seconds(5);
    EXPECT_EQ(exit_status_after(0), EXIT_INPUT_ENDED);
    // Only the read that gave the a and the one that met the end reached the device. The later
    // calls returned without asking it.
    EXPECT_EQ(device.timeouts, (std::vector<int> { -1, -1 }));
}

TEST_F(ConsoleTest, AnExtendedKeyCutOffByTheEndIsAStop)
{
    device.batches = { { 0 } };
    EXPECT_EQ(wait_key(), STOP_KEY);
    EXPECT_TRUE(console_stopped());
}

TEST_F(ConsoleTest, ScreenPrintfCutsItsTextAt2047Characters)
{
    // The result is the full length of the text, as with printf, and not the number of characters
    // shown.
    EXPECT_EQ(screen_printf("%s", std::string(3000, '*').c_str()), 3000);
    // 2047 = 25 full rows of 80 (scrolling up once the screen is full) and 47 more.
    EXPECT_EQ(get_text_position().row, 25);
    EXPECT_EQ(get_text_position().column, 48);
}

TEST(TextStreamDevice, TakesItsBytesAsStreamModeTakesStandardInput)
{
    // The seven bytes give six codes: CR LF is one Enter, the lone LF another, and the CR after
    // the 0 is a scan code.
    std::unique_ptr<ConsoleDevice> stream = make_text_stream_device(std::string("a\r\n\n\0\rb", 7));
    use_console_device(stream.get());
    std::vector<int> codes;
    for (int i = 0; i < 5; ++i)
        codes.push_back(get_key());
    pause_seconds(5); // returns at once
    codes.push_back(get_key());
    // The stream is destroyed at the end of the test, so the console must not keep pointing to it.
    use_console_device(nullptr);
    EXPECT_EQ(codes, (std::vector<int> { 'a', 13, 13, 0, 13, 'b' }));
}
