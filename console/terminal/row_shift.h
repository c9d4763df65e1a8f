// The sideways shifts of a screen row that a terminal can make for a few bytes (inserting or
// deleting cells at a column), chosen when they and the drawing left after them cost fewer bytes
// than drawing the row. Pure: no I/O.
#pragma once

#include "screen.h"

#include <array>
#include <span>

// A row is shifted by at most this many cells: a word of up to 37 characters and its blank, which
// moves from the end of a line to the start of the next when a text's lines are broken afresh.
constexpr int MAX_SHIFT_PLACES = 40;
// What moving the cursor to a cell costs, about, in bytes.
constexpr int MOVE_BYTES = 6;

// Cells from column on (counted from 0) moved by places: right when positive (blanks come in at
// the column, cells pushed past the right edge are lost), left when negative (blanks come in at
// the right edge). Before that, where tail_places is not 0, tail_places cells are deleted at
// tail_column (right of column): this takes away the cells that an insert would push along but
// that the row no longer shows, such as the last word of a line whose words moved right.
struct RowShift {
    int column = 0;
    int places = 0;
    int tail_column = 0;
    int tail_places = 0;

    bool operator==(const RowShift&) const = default;
};

// What the terminal's shifts cost in bytes, by the number of places: inserting blanks and deleting
// cells. 0 where the terminal cannot make that shift. clear is what clearing the rest of a row
// costs where the terminal clears in the row's colours (as curses then does), 0 where it cannot.
struct ShiftCosts {
    std::array<int, MAX_SHIFT_PLACES + 1> insert {};
    std::array<int, MAX_SHIFT_PLACES + 1> remove {};
    int clear = 0;
};

using ScreenRow = std::span<const Cell, SCREEN_COLUMNS>;

// The cells of one row (1 to 25) of a screen.
ScreenRow screen_row(const Screen& screen, int row);

// True when the costs allow some shift.
bool can_shift(const ShiftCosts& costs);

// The shift (with places 0 for none) that costs the fewest bytes together with drawing, cell by
// cell (the blanks at the end of the row cleared at once where the terminal can), what still
// differs from wanted after it. The cells that a shift leaves behind, and those that come in at
// the right edge, count as cells to draw.
RowShift best_row_shift(ScreenRow wanted, ScreenRow shown, const ShiftCosts& costs);
