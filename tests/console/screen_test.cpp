/*
 * Drives a Screen through output, positioning, colours and clearing, then reads back its cells,
 * cursor and bell count. Rows and columns count from 1, up to 25 and 80. The cursor and the
 * current colours stay in the Screen between calls, so they have to be set before the output that
 * depends on them. The notice for a window that is too small is checked apart, from its size
 * alone.
 */
#include "screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string row_of(const Screen& screen, int row) { return screen_row_text(screen, row); }

}

TEST(ScreenOutText, CarriageReturnAndLineFeedMoveToColumnOne)
{
    Screen screen;
    screen_out_text(screen, "abc\rX\nY");
    EXPECT_EQ(row_of(screen, 1), "Xbc");
    EXPECT_EQ(row_of(screen, 2), "Y");
    EXPECT_EQ(screen.row, 2);
    EXPECT_EQ(screen.column, 2);
}

TEST(ScreenOutText, WrapsAfterColumnEighty)
{
    Screen screen;
    // From column 79, "a" and "b" fill the row and "c" wraps to the next, leaving the cursor at
    // column 2.
    screen_set_position(screen, 1, 79);
    screen_out_text(screen, "abc");
    EXPECT_EQ(cell_at(screen, 1, 80).code, 'b');
    EXPECT_EQ(row_of(screen, 2), "c");
    EXPECT_EQ(screen.row, 2);
    EXPECT_EQ(screen.column, 2);
}

TEST(ScreenOutText, ScrollsBelowRowTwentyFiveInCurrentColours)
{
    Screen screen;
    screen_out_text(screen, "top");
    screen_set_position(screen, 25, 1);
    screen_out_text(screen, "last");
    // Set before the line feed, because the scroll fills the new row with the current colours:
    // column 10 has the colour although "new" ends at column 3.
    screen_set_background_color(screen, 1);
    screen_out_text(screen, "\r\nnew");
    EXPECT_EQ(row_of(screen, 1), "");
    EXPECT_EQ(row_of(screen, 24), "last");
    EXPECT_EQ(row_of(screen, 25), "new");
    EXPECT_EQ(cell_at(screen, 25, 10).background_color, 1);
    EXPECT_EQ(screen.row, 25);
}

// The scroll does not wait for another character: "z" is already in row 24 when the call returns.
TEST(ScreenOutText, LastCellScrollsAtOnce)
{
    Screen screen;
    screen_set_position(screen, 25, 80);
    screen_out_text(screen, "z");
    EXPECT_EQ(cell_at(screen, 24, 80).code, 'z');
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenOutText, ControlBytesOtherThanLineEndsAreCharacters)
{
    Screen screen;
    screen_out_text(screen, std::string_view("\x07\x09\x1b", 3));
    EXPECT_EQ(cell_at(screen, 1, 1).code, 7);
    EXPECT_EQ(cell_at(screen, 1, 2).code, 9);
    EXPECT_EQ(cell_at(screen, 1, 3).code, 27);
    EXPECT_EQ(screen.bells, 0u);
}

TEST(ScreenOutStandard, BellSoundsAndMovesNothing)
{
    Screen screen;
    screen_out_standard(screen, "a\ab");
    EXPECT_EQ(row_of(screen, 1), "ab");
    EXPECT_EQ(screen.bells, 1u);
}

TEST(ScreenSetPosition, ClampsAndReturnsThePreviousPosition)
{
    struct Case {
        int row, column, want_row, want_column;
    };
    const Case cases[] = {
        { 0, 0, 1, 1 },
        { 26, 81, 25, 80 },
        { -5, 40, 1, 40 },
        { 12, 200, 12, 80 },
    };
    Screen screen;
    // Each call must return the position the one before it left, after clamping; a new Screen
    // starts at 1, 1.
    TextPosition before { 1, 1 };
    for (const Case& c : cases) {
        const TextPosition previous = screen_set_position(screen, c.row, c.column);
        EXPECT_EQ(previous.row, before.row);
        EXPECT_EQ(previous.column, before.column);
        EXPECT_EQ(screen.row, c.want_row);
        EXPECT_EQ(screen.column, c.want_column);
        before = { screen.row, screen.column };
    }
}

TEST(ScreenClear, BlanksInCurrentColoursAndHomesTheCursor)
{
    Screen screen;
    screen_out_text(screen, "text");
    // The extra bits are dropped: 47 is kept as 15, and the background 9 as 1.
    screen_set_text_color(screen, 15 + 32);
    screen_set_background_color(screen, 1 + 8);
    screen_clear(screen);
    EXPECT_EQ(screen.text_color, 15);
    EXPECT_EQ(screen.background_color, 1);
    for (const Cell& cell : screen.cells)
        ASSERT_EQ(cell, (Cell { ' ', 15, 1 }));
    EXPECT_EQ(screen.row, 1);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenAsText, TrimsBlanksAndTrailingRowsAndUsesGlyphs)
{
    Screen screen;
    screen_out_text(screen, "\xDA\xC4\xBF   \r\n\r\n\x01 x  ");
    screen_set_position(screen, 10, 1);
    // The length is given because a plain literal would end at its first zero byte. Zero cells
    // count as blanks, so row 10 adds nothing to the text.
    screen_out_text(screen, std::string_view("\0\0", 2));
    EXPECT_EQ(screen_as_text(screen), "┌─┐\n\n☺ x\n");
}

TEST(ScreenAsText, EmptyScreenIsEmptyText) { EXPECT_EQ(screen_as_text(Screen {}), ""); }

TEST(SmallWindowNotice, BreaksAtBlanksToTheWidthAndKeepsToTheRows)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(small_window_notice(79, 25),
        (Lines { "This window is 79 columns by 25 rows.",
            "Please make it at least 80 columns by 25 rows." }));
    // "This window is 30 columns by" has 28 characters. " 24" would make 31 and goes to the next
    // line, while " 2" below makes exactly 30 and stays.
    EXPECT_EQ(small_window_notice(30, 24),
        (Lines { "This window is 30 columns by", "24 rows.", "Please make it at least 80",
            "columns by 25 rows." }));
    EXPECT_EQ(small_window_notice(30, 2), (Lines { "This window is 30 columns by 2", "rows." }));
    // A word wider than the window is cut where the window ends.
    EXPECT_EQ(small_window_notice(4, 3), (Lines { "This", "wind", "ow" }));
    // With no rows to show it in, the notice has no lines at all.
    EXPECT_TRUE(small_window_notice(20, 0).empty());
}
