/*
 * Runs the drawing and key-reading logic of FullScreenDevice against a device without a terminal.
 * The base class decides when to enter, clear, draw or show a notice, and LoggingDevice turns each
 * such request into a line of text that the tests compare in order. Input goes the other way: a
 * test queues outcomes, read_keys fetches them through read_input, and the test checks the result
 * and the keys.
 */
#include "frame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <string>
#include <vector>

namespace {

// A device that logs what the frame asks it to draw and reads the outcomes queued for it.
class LoggingDevice : public FullScreenDevice {
public:
    struct Input {
        InputRead outcome;
        std::vector<int> keys;
    };

    WindowSize size { SCREEN_COLUMNS, SCREEN_ROWS };
    std::deque<Input> inputs;
    std::vector<std::string> log;

    void leave() override { is_entered = false; }
    void resize(WindowSize new_size)
    {
        // The size must change first, since redraw goes by what window_size returns.
        size = new_size;
        redraw();
    }

private:
    bool enter() override
    {
        is_entered = true;
        log.push_back("enter");
        return true;
    }
    bool entered() const override { return is_entered; }
    WindowSize window_size() const override { return size; }
    void clear_window() override { log.push_back("clear"); }
    void draw_notice(const std::vector<std::string>&, bool hide_cursor) override
    {
        log.push_back(hide_cursor ? "notice, cursor hidden" : "notice");
    }
    void draw_changes(const FrameChanges& changes) override
    {
        // Without an earlier screen to compare with, the whole screen is to be drawn.
        std::string entry = changes.drawn == nullptr ? "all" : "changes";
        if (changes.cursor_look_changes)
            entry += changes.screen.cursor_shown ? ", cursor shown" : ", cursor hidden";
        if (changes.bell)
            entry += ", bell";
        log.push_back(entry);
    }
    InputRead read_input(int, std::deque<int>& taken, const volatile std::sig_atomic_t&) override
    {
        // An empty queue ends the input, so a test whose keys are all dropped finishes instead of
        // waiting for ever.
        if (inputs.empty())
            return InputRead::ended;
        const Input input = inputs.front();
        inputs.pop_front();
        taken.insert(taken.end(), input.keys.begin(), input.keys.end());
        return input.outcome;
    }

    bool is_entered = false;
};

volatile std::sig_atomic_t no_signal = 0;

}

TEST(Frame, DrawsWhatChangedAndTheCursorAndBellsOnlyWhenTheyChange)
{
    LoggingDevice device;
    Screen screen;
    device.show(screen);
    device.show(screen);
    screen.cursor_shown = false;
    // Bells are a running count, so the raised number rings once and the next show, with the same
    // count, is silent.
    ++screen.bells;
    device.show(screen);
    device.show(screen);
    const std::vector<std::string> want
        = { "enter", "all, cursor shown", "changes", "changes, cursor hidden, bell", "changes" };
    EXPECT_EQ(device.log, want);
}

TEST(Frame, ShowsTheNoticeOfASmallWindowOnceAndDropsTheKeysTypedAtIt)
{
    LoggingDevice device;
    Screen screen;
    device.size = { SCREEN_COLUMNS - 1, SCREEN_ROWS };
    device.show(screen);
    ++screen.bells;
    // Logs nothing: the notice already stands, and the bell is held back.
    device.show(screen);
    // The 'a' is dropped, the empty read passes, and the exhausted queue then gives ended.
    device.inputs = { { InputRead::read, { 'a' } }, { InputRead::read, {} } };
    std::deque<int> keys;
    EXPECT_EQ(device.read_keys(-1, keys, no_signal), KeyRead::ended);
    EXPECT_TRUE(keys.empty());
    // The bell rung at the notice sounds when the screen is back.
    device.resize({ SCREEN_COLUMNS, SCREEN_ROWS });
    device.inputs = { { InputRead::read, { 'b' } } };
    EXPECT_EQ(device.read_keys(-1, keys, no_signal), KeyRead::keys);
    EXPECT_EQ(keys, std::deque<int> { 'b' });
    const std::vector<std::string> want
        = { "enter", "notice, cursor hidden", "clear", "all, cursor shown, bell" };
    EXPECT_EQ(device.log, want);
}

TEST(Frame, EndsTheInputAfterFiftyOneFailuresInARow)
{
    LoggingDevice device;
    for (int failures : { 50, 51 }) {
        // After 50 failures the 'k' is still reached; the 51st ends the input before it. Assigning
        // also discards what the round before left.
        device.inputs.assign(static_cast<std::size_t>(failures), { InputRead::failed, {} });
        device.inputs.push_back({ InputRead::read, { 'k' } });
        std::deque<int> keys;
        EXPECT_EQ(
            device.read_keys(-1, keys, no_signal), failures == 50 ? KeyRead::keys : KeyRead::ended)
            << failures;
    }
}

TEST(Frame, TimesOutAtTheDeadlineAndStopsAtASignal)
{
    LoggingDevice device;
    std::deque<int> keys;
    // Far more empty reads than needed, so the deadline and not an exhausted queue ends the call.
    device.inputs.assign(1000, { InputRead::read, {} });
    EXPECT_EQ(device.read_keys(0, keys, no_signal), KeyRead::timed_out);
    volatile std::sig_atomic_t signalled = SIGTERM;
    device.inputs = { { InputRead::read, { 'k' } } };
    // The signal wins over the key that is ready, which is not handed over.
    EXPECT_EQ(device.read_keys(-1, keys, signalled), KeyRead::interrupted);
    EXPECT_TRUE(keys.empty());
}
