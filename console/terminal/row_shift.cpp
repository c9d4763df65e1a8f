// The row-shift search of the terminal's drawing: each shift a terminal can make is tried on the
// row it shows, and the one whose bytes and the drawing left after it come cheapest is taken.
#include "row_shift.h"

#include <algorithm>

namespace {

// The row as the terminal shows it, cell by cell; nullptr for a cell whose look is not known (the
// blanks that a shift brings in), which is always drawn.
using KnownRow = std::array<const Cell*, SCREEN_COLUMNS>;

// A glyph above 127 goes out as two or three bytes of UTF-8.
int cell_bytes(const Cell& cell) { return cell.code < 128 ? 1 : 3; }

KnownRow known_row(ScreenRow shown)
{
    KnownRow known {};
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
        known[column] = &shown[column];
    return known;
}

bool same(const Cell& wanted, const Cell* known) { return known != nullptr && *known == wanted; }

void shift_known(KnownRow& row, int column, int places)
{
    const auto start = row.begin() + column;
    if (places > 0) {
        std::copy_backward(start, row.end() - places, row.end());
        std::fill(start, start + places, nullptr);
    } else if (places < 0) {
        std::copy(start - places, row.end(), start);
        std::fill(row.end() + places, row.end(), nullptr);
    }
}

// Where the blanks at the end of the row begin: from there on every cell is a blank of the look of
// the last.
int blank_end_start(ScreenRow wanted)
{
    int start = SCREEN_COLUMNS;
    while (start > 0 && wanted[start - 1].code == ' ' && wanted[start - 1] == wanted.back())
        --start;
    return start;
}

// The bytes that drawing the cells of wanted that known does not show costs, with the cursor at
// cursor_column (-1 for elsewhere): a move to each run of such cells, or the cells between two
// runs where they cost less than a move; where the terminal can clear, everything from the first
// such cell among the blanks at the end costs one clear. Counting stops at limit.
int drawing_bytes(
    ScreenRow wanted, const KnownRow& known, int cursor_column, int clear_bytes, int limit)
{
    const int blanks_from = clear_bytes > 0 ? blank_end_start(wanted) : SCREEN_COLUMNS;
    int bytes = 0;
    int gap_bytes = -1; // since the last cell drawn; -1 before the first
    for (int column = 0; column < SCREEN_COLUMNS && bytes < limit; ++column) {
        if (same(wanted[column], known[column])) {
            if (gap_bytes >= 0)
                gap_bytes += cell_bytes(wanted[column]);
            continue;
        }
        if (gap_bytes < 0)
            bytes += column == cursor_column ? 0 : MOVE_BYTES;
        else
            bytes += std::min(gap_bytes, MOVE_BYTES);
        if (column >= blanks_from)
            return bytes + clear_bytes;
        bytes += cell_bytes(wanted[column]);
        gap_bytes = 0;
    }
    return bytes;
}

int shift_bytes(const ShiftCosts& costs, int places)
{
    return places > 0 ? costs.insert[places] : costs.remove[-places];
}

// The bytes of a shift and of the drawing left after it; at least limit when it costs that much.
int total_bytes(
    ScreenRow wanted, const KnownRow& shown, const ShiftCosts& costs, RowShift shift, int limit)
{
    KnownRow known = shown;
    int bytes = MOVE_BYTES;
    if (shift.tail_places > 0) {
        shift_known(known, shift.tail_column, -shift.tail_places);
        // The way back from the tail to the first column of the row is a carriage return.
        bytes += costs.remove[shift.tail_places] + (shift.column == 0 ? 1 : MOVE_BYTES);
    }
    shift_known(known, shift.column, shift.places);
    bytes += shift_bytes(costs, shift.places);
    if (bytes >= limit)
        return limit;
    return bytes + drawing_bytes(wanted, known, shift.column, costs.clear, limit - bytes);
}

// After an insert at shift.column, the last run of cells that still differ from wanted, right of
// the inserted blanks, is where the insert pushed along cells that the row no longer shows (they
// may go on past the right edge). A delete before the insert may take them away: of the run's
// cells, or of as many cells as the insert brings in, which leaves the cells right of the run
// where they were. Places 0 where there is no such run.
std::array<RowShift, 2> with_tail_taken(ScreenRow wanted, ScreenRow shown, RowShift shift)
{
    KnownRow known = known_row(shown);
    shift_known(known, shift.column, shift.places);
    int end = SCREEN_COLUMNS;
    const int inserted_end = shift.column + shift.places;
    while (end > inserted_end && same(wanted[end - 1], known[end - 1]))
        --end;
    int start = end;
    while (start > inserted_end && !same(wanted[start - 1], known[start - 1]))
        --start;
    if (start == end)
        return {};
    const int tail_column = start - shift.places;
    const auto taking = [&](int places) {
        return RowShift { shift.column, shift.places, tail_column, places };
    };
    return { taking(end - start), taking(shift.places) };
}

}

ScreenRow screen_row(const Screen& screen, int row)
{
    return ScreenRow(&cell_at(screen, row, 1), SCREEN_COLUMNS);
}

bool can_shift(const ShiftCosts& costs)
{
    const auto possible = [](int bytes) { return bytes > 0; };
    return std::any_of(costs.insert.begin(), costs.insert.end(), possible)
        || std::any_of(costs.remove.begin(), costs.remove.end(), possible);
}

RowShift best_row_shift(ScreenRow wanted, ScreenRow shown, const ShiftCosts& costs)
{
    const KnownRow known = known_row(shown);
    int first = 0;
    while (first < SCREEN_COLUMNS && wanted[first] == shown[first])
        ++first;
    RowShift best {};
    if (first == SCREEN_COLUMNS)
        return best;
    // The estimate knows less of curses' ways than curses does: a shift has to save more than a
    // move to be taken.
    int best_bytes = drawing_bytes(wanted, known, -1, costs.clear, SCREEN_COLUMNS * 4) - MOVE_BYTES;
    const auto consider = [&](RowShift shift) {
        const int bytes = total_bytes(wanted, known, costs, shift, best_bytes);
        if (bytes < best_bytes) {
            best = shift;
            best_bytes = bytes;
        }
    };
    for (int places = 1; places <= MAX_SHIFT_PLACES && first + places < SCREEN_COLUMNS; ++places) {
        if (costs.insert[places] > 0) {
            const RowShift insert { first, places };
            consider(insert);
            for (const RowShift taken : with_tail_taken(wanted, shown, insert))
                if (taken.tail_places > 0 && taken.tail_places <= MAX_SHIFT_PLACES
                    && costs.remove[taken.tail_places] > 0)
                    consider(taken);
        }
        if (costs.remove[places] > 0)
            consider(RowShift { first, -places });
    }
    return best;
}
