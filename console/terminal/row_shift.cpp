// The row-shift search of the terminal's drawing.
#include "row_shift.h"

// Finds the single sideways move of a row that leaves the fewest cells to draw, starting at the
// first differing column and trying each distance both ways.
ScreenRow screen_row(const Screen& screen, int row)
{
    return ScreenRow(&cell_at(screen, row, 1), SCREEN_COLUMNS);
}

RowShift best_row_shift(ScreenRow wanted, ScreenRow shown, ShiftWays ways)
{
    int first = 0;
    while (first < SCREEN_COLUMNS && wanted[first] == shown[first])
        ++first;
    int differing = 0;
    for (int column = first; column < SCREEN_COLUMNS; ++column)
        differing += wanted[column] != shown[column] ? 1 : 0;
    RowShift best { first, 0 };
    // The charge for shifting is taken off once here, so the loop counts cells alone. If no more
    // than SHIFT_COST cells differ, this is 0 or less and no shift wins, as each costs at least 1.
    int best_cost = differing - SHIFT_COST;
    for (int places = 1; places <= MAX_SHIFT_PLACES && first + places < SCREEN_COLUMNS; ++places) {
        if (ways.insert) {
            int cost = places;
            for (int column = first + places; column < SCREEN_COLUMNS && cost < best_cost; ++column)
                cost += wanted[column] != shown[column - places] ? 1 : 0;
            // Strictly less, so a tie keeps the shorter shift, and an insert before a delete.
            if (cost < best_cost) {
                best = RowShift { first, places };
                best_cost = cost;
            }
        }
        if (ways.remove) {
            int cost = places;
            for (int column = first; column < SCREEN_COLUMNS - places && cost < best_cost; ++column)
                cost += wanted[column] != shown[column + places] ? 1 : 0;
            if (cost < best_cost) {
                best = RowShift { first, -places };
                best_cost = cost;
            }
        }
    }
    return best;
}
