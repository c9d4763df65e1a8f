#include "row_shift.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Row = std::array<Cell, SCREEN_COLUMNS>;

// A row that shows text from its first column, blank after it.
Row row_of(const std::string& text)
{
    Row row {};
    for (std::size_t i = 0; i < text.size() && i < row.size(); ++i)
        row[i].code = static_cast<std::uint8_t>(text[i]);
    return row;
}

constexpr ShiftWays BOTH_WAYS { true, true };
const std::string LINE = "The goalie kicks it out to the left point, where a shot is blocked.";

struct Case {
    const char* name;
    std::string shown;
    std::string wanted;
    ShiftWays ways;
    RowShift want; // the column counts only where places is not 0
};

}

TEST(BestRowShift, ShiftsARowWhoseCellsMovedSidewaysWhenThatSavesDrawing)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const Case cases[] = {
        { "no change", LINE, LINE, BOTH_WAYS, { 0, 0 } },
        { "a character typed", LINE, "The gXoalie" + LINE.substr(10), BOTH_WAYS, { 5, 1 } },
        { "a word typed", LINE, "The young goalie" + LINE.substr(10), BOTH_WAYS, { 4, 6 } },
        { "a character removed", LINE, "The goale" + LINE.substr(10), BOTH_WAYS, { 8, -1 } },
        { "a word removed", LINE, "The " + LINE.substr(11), BOTH_WAYS, { 4, -7 } },
        { "a character typed at the first column", LINE, "X" + LINE, BOTH_WAYS, { 0, 1 } },
        { "cells pushed past the right edge", letters + letters.substr(0, 18),
            "X" + letters + letters.substr(0, 17), BOTH_WAYS, { 0, 1 } },
        { "one character overwritten", LINE,
            "The goalie kicks it out to the left point, where "
            "a shot is blockeD.",
            BOTH_WAYS, { 0, 0 } },
        { "a row too different to shift", LINE, letters, BOTH_WAYS, { 0, 0 } },
        // A shift costs as much as drawing SHIFT_COST cells.
        { "a shift that saves more than it costs", LINE, LINE.substr(0, 58) + "X" + LINE.substr(58),
            BOTH_WAYS, { 58, 1 } },
        { "a shift that saves no more than it costs", LINE,
            LINE.substr(0, 59) + "X" + LINE.substr(59), BOTH_WAYS, { 0, 0 } },
        { "more places than a shift takes", LINE, "The 123456789" + LINE.substr(4), BOTH_WAYS,
            { 0, 0 } },
        { "the most places a shift takes", LINE, "The 12345678" + LINE.substr(4), BOTH_WAYS,
            { 4, 8 } },
        { "a character removed from a full row", letters + letters.substr(0, 18),
            letters.substr(1) + letters.substr(0, 18), BOTH_WAYS, { 0, -1 } },
        { "a typed character without insertion", LINE, "The gXoalie" + LINE.substr(10),
            { false, true }, { 0, 0 } },
        { "a removed character without deletion", LINE, "The goale" + LINE.substr(10),
            { true, false }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        const Row shown = row_of(c.shown);
        const Row wanted = row_of(c.wanted);
        const RowShift got = best_row_shift(wanted, shown, c.ways);
        EXPECT_EQ(got.places, c.want.places) << c.name;
        if (c.want.places != 0) {
            EXPECT_EQ(got.column, c.want.column) << c.name;
        }
    }
}

TEST(BestRowShift, CountsColoursAsPartOfACell)
{
    Row shown = row_of(LINE);
    Row wanted = shown;
    for (Cell& cell : wanted)
        cell.background_color = 1;
    EXPECT_EQ(best_row_shift(wanted, shown, BOTH_WAYS).places, 0);
}
