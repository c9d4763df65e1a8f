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

// The costs of a terminal like xterm: "\x1b[5@" inserts 5 blanks, "\x1b[12P" deletes 12 cells.
ShiftCosts costs_of(bool insert, bool remove)
{
    ShiftCosts costs;
    for (int places = 1; places <= MAX_SHIFT_PLACES; ++places) {
        const int bytes = places < 10 ? 4 : 5;
        costs.insert[places] = insert ? bytes : 0;
        costs.remove[places] = remove ? bytes : 0;
    }
    return costs;
}

const ShiftCosts BOTH_WAYS = costs_of(true, true);

ShiftCosts clearing(ShiftCosts costs)
{
    costs.clear = 3;
    return costs;
}
const std::string LINE = "The goalie kicks it out to the left point, where a shot is blocked.";

struct Case {
    const char* name;
    std::string shown;
    std::string wanted;
    ShiftCosts costs;
    RowShift want; // the columns count only where places is not 0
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
        // A shift costs a move and its sequence (6 + 4 bytes); drawing the cells costs a move and
        // a byte a cell; a shift is taken where it saves more than a move.
        { "a shift that saves more than it costs", LINE, LINE.substr(0, 56) + "X" + LINE.substr(56),
            BOTH_WAYS, { 56, 1 } },
        { "a shift that saves no more than it costs", LINE,
            LINE.substr(0, 57) + "X" + LINE.substr(57), BOTH_WAYS, { 0, 0 } },
        { "more places than a shift takes", LINE,
            "The " + std::string(MAX_SHIFT_PLACES + 1, '#') + LINE.substr(4), BOTH_WAYS, { 0, 0 } },
        { "the most places a shift takes", LINE,
            "The " + std::string(MAX_SHIFT_PLACES, '#') + LINE.substr(4), BOTH_WAYS,
            { 4, MAX_SHIFT_PLACES } },
        { "a character removed from a full row", letters + letters.substr(0, 18),
            letters.substr(1) + letters.substr(0, 18), BOTH_WAYS, { 0, -1 } },
        // A word comes in at the start of a line and the line's last word goes on to the next.
        { "a word in at the start, one as long out at the end", LINE + " drive", "wrist " + LINE,
            BOTH_WAYS, { 0, 6, 68, 5 } },
        { "a word in at the start, a longer one out at the end", LINE + " wingers", "slap " + LINE,
            BOTH_WAYS, { 0, 5, 0, 0 } },
        { "a word in at the start, a shorter one out at the end", LINE + " pass", "wrist " + LINE,
            BOTH_WAYS, { 0, 6, 68, 4 } },
        { "the end of a row of hyphenated words cut at the right edge",
            letters + letters.substr(0, 17), "X" + letters + letters.substr(0, 16), BOTH_WAYS,
            { 0, 1, 78, 1 } },
        { "a word in at the start without deletion", LINE + " drive", "wrist " + LINE,
            costs_of(true, false), { 0, 6, 0, 0 } },
        // The blanks at the end of a row cost one clear where the terminal can clear in colour.
        { "a row blanked", std::string(20, ' ') + "|  a box's title  |", "", clearing(BOTH_WAYS),
            { 0, 0 } },
        { "a typed character without insertion", LINE, "The gXoalie" + LINE.substr(10),
            costs_of(false, true), { 0, 0 } },
        { "a removed character without deletion", LINE, "The goale" + LINE.substr(10),
            costs_of(true, false), { 0, 0 } },
    };
    for (const Case& c : cases) {
        const Row shown = row_of(c.shown);
        const Row wanted = row_of(c.wanted);
        const RowShift got = best_row_shift(wanted, shown, c.costs);
        EXPECT_EQ(got.places, c.want.places) << c.name;
        EXPECT_EQ(got.tail_places, c.want.tail_places) << c.name;
        if (c.want.places != 0) {
            EXPECT_EQ(got.column, c.want.column) << c.name;
        }
        if (c.want.tail_places != 0) {
            EXPECT_EQ(got.tail_column, c.want.tail_column) << c.name;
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
