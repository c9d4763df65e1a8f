// The sideways shift of a screen row that a terminal can make for a few bytes (insert or delete
// cells at a column), chosen when it leaves fewer cells to draw than drawing the row. Pure: no I/O.
#pragma once

#include "screen.h"

#include <span>

// A row is shifted by at most this many cells, which covers a few keys typed ahead.
constexpr int MAX_SHIFT_PLACES = 8;
// What a shift's own sequence and the cursor's move to it cost, counted in cells redrawn.
constexpr int SHIFT_COST = 8;

// Cells from column on (counted from 0) moved by places: right when positive (blanks come in at
// the column, cells pushed past the right edge are lost), left when negative (blanks come in at
// the right edge).
struct RowShift {
    int column = 0;
    int places = 0;

    bool operator==(const RowShift&) const = default;
};

// The ways of shifting that the terminal has.
struct ShiftWays {
    bool insert = false;
    bool remove = false;
};

using ScreenRow = std::span<const Cell, SCREEN_COLUMNS>;

// The cells of one row (1 to 25) of a screen.
ScreenRow screen_row(const Screen& screen, int row);

// The shift that leaves the fewest cells of shown to draw to make it wanted, when that saves more
// than the shift costs; places 0 otherwise. The cells that a shift leaves behind count as cells to
// draw.
RowShift best_row_shift(ScreenRow wanted, ScreenRow shown, ShiftWays ways);
