// The star screen as the console holds it: rows, colours and the pauses between the stars.
#include "device.h"
#include "star_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes no keys; records the screen at every wait and how long the wait was to be.
class WatchingDevice : public ConsoleDevice {
public:
    // The two lists are filled by different calls, timeouts by read_keys and screens by show. The
    // test pairs them by index, which holds while one show goes with each pause.
    std::vector<int> timeouts;
    std::vector<std::string> screens;

    void show(const Screen& screen) override { screens.push_back(screen_as_text(screen)); }
    // Returns at once whatever the timeout, so a pause of 2000 ms costs the test no time. A
    // negative timeout is answered with ended, not timed_out, since no time was set that could run
    // out.
    KeyRead read_keys(int timeout_ms, std::deque<int>&, const volatile std::sig_atomic_t&) override
    {
        timeouts.push_back(timeout_ms);
        return timeout_ms < 0 ? KeyRead::ended : KeyRead::timed_out;
    }
    void leave() override { }
};

// Each test gets a fresh device with empty lists. The console is given a pointer to this member,
// so TearDown must take it back before the fixture is destroyed.
class StarScreen : public testing::Test {
protected:
    WatchingDevice device;
    void SetUp() override { use_console_device(&device); }
    void TearDown() override { use_console_device(nullptr); }
};

// Columns count from 1: column 30 puts 29 spaces before the text. The column must be at least 1,
// as 0 would ask for a negative count, which turns into a huge length.
std::string at_column(int column, const std::string& text)
{
    return std::string(column - 1, ' ') + text;
}

} // namespace

TEST_F(StarScreen, RevealsThirdSecondAndFirstStarInTheirColours)
{
    // The array runs from first star to third, while the screen reveals them from last to first.
    const Stars stars = { Star { true, "Marlow, Kit", "ASH" }, Star { true, "Ruddock, Gil", "BRK" },
        Star { true, "Varga, Ned", "ASH" } };
    show_stars(stars);

    const Screen& screen = console_screen();
    EXPECT_EQ(screen_row_text(screen, 6), at_column(30, "THE FIRST STAR IS:"));
    EXPECT_EQ(screen_row_text(screen, 7), at_column(28, "(ASH)  Marlow, Kit"));
    EXPECT_EQ(screen_row_text(screen, 9), at_column(30, "THE SECOND STAR IS:"));
    EXPECT_EQ(screen_row_text(screen, 10), at_column(28, "(BRK)  Ruddock, Gil"));
    EXPECT_EQ(screen_row_text(screen, 12), at_column(30, "THE THIRD STAR IS:"));
    EXPECT_EQ(screen_row_text(screen, 13), at_column(28, "(ASH)  Varga, Ned"));
    for (int row : { 1, 5, 8, 11, 14, 25 })
        EXPECT_EQ(screen_row_text(screen, row), "") << row;

    EXPECT_EQ(cell_at(screen, 6, 30).text_color, 9);
    EXPECT_EQ(cell_at(screen, 9, 30).text_color, 9);
    EXPECT_EQ(cell_at(screen, 12, 30).text_color, 9);
    // The line of the first star has a colour of its own, 14, against 12 for the other two. "(ASH)
    // Marlow, Kit" is 18 characters long, so columns 28 and 45 are its two ends.
    EXPECT_EQ(cell_at(screen, 7, 28).text_color, 14);
    EXPECT_EQ(cell_at(screen, 7, 45).text_color, 14);
    EXPECT_EQ(cell_at(screen, 10, 28).text_color, 12);
    EXPECT_EQ(cell_at(screen, 13, 44).text_color, 12);
    EXPECT_EQ(cell_at(screen, 13, 44).background_color, 0);
    EXPECT_EQ(cell_at(screen, 1, 1).text_color, 9); // cleared in light blue on black

    // Two pauses of two seconds: after the third star, then after the second.
    ASSERT_EQ(device.timeouts, (std::vector<int> { 2000, 2000 }));
    // At the first pause the third star's name stands but not yet the second heading; at the
    // second pause the first heading is still missing.
    EXPECT_EQ(device.screens[0].find("SECOND"), std::string::npos);
    EXPECT_NE(device.screens[0].find("Varga, Ned"), std::string::npos);
    EXPECT_NE(device.screens[1].find("Ruddock, Gil"), std::string::npos);
    EXPECT_EQ(device.screens[1].find("FIRST"), std::string::npos);
}

TEST_F(StarScreen, KeepsTheHeadingOfAPlaceNobodyTookWithABlankLine)
{
    // A default Star is not taken. Its row must stay wholly blank, without even the brackets of a
    // team, and the first star still lands in row 7.
    const Stars stars = { Star { true, "Marlow, Kit", "ASH" }, Star {}, Star {} };
    show_stars(stars);
    const Screen& screen = console_screen();
    EXPECT_EQ(screen_row_text(screen, 9), at_column(30, "THE SECOND STAR IS:"));
    EXPECT_EQ(screen_row_text(screen, 10), "");
    EXPECT_EQ(screen_row_text(screen, 12), at_column(30, "THE THIRD STAR IS:"));
    EXPECT_EQ(screen_row_text(screen, 13), "");
    EXPECT_EQ(screen_row_text(screen, 7), at_column(28, "(ASH)  Marlow, Kit"));
}
