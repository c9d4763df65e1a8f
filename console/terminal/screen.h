// The 80x25 screen model that both the terminal and stream mode render from. Pure: no I/O.
#pragma once

#include "console.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint8_t DEFAULT_TEXT_COLOR = 7;
constexpr std::uint8_t DEFAULT_BACKGROUND_COLOR = 0;
constexpr std::uint8_t BEL = 7;

struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t text_color = DEFAULT_TEXT_COLOR;
    std::uint8_t background_color = DEFAULT_BACKGROUND_COLOR;

    bool operator==(const Cell&) const = default;
};

struct Screen {
    std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS> cells {};
    int row = 1;
    int column = 1;
    bool cursor_shown = true;
    std::uint8_t text_color = DEFAULT_TEXT_COLOR;
    std::uint8_t background_color = DEFAULT_BACKGROUND_COLOR;
    // Counts every bell sounded, so a device can tell that a new one is due.
    unsigned bells = 0;
};

// The cell at a row and column, both already inside the screen.
Cell& cell_at(Screen& screen, int row, int column);
const Cell& cell_at(const Screen& screen, int row, int column);

void screen_clear(Screen& screen);
TextPosition screen_set_position(Screen& screen, int row, int column);
void screen_set_text_color(Screen& screen, int color);
void screen_set_background_color(Screen& screen, int color);
// out_text: CR, LF, wrap after column 80, scroll below row 25.
void screen_out_text(Screen& screen, std::string_view text);
// Standard output: as screen_out_text, with BEL as the bell.
void screen_out_standard(Screen& screen, std::string_view text);

// The screen as UTF-8 text: each row without its trailing blanks and ended by "\n", trailing empty
// rows left out.
std::string screen_as_text(const Screen& screen);
// One row (1 to 25) as UTF-8, without its trailing blanks.
std::string screen_row_text(const Screen& screen, int row);

// What a window too small for the screen shows instead, as the rows of a window of that size: its
// size and the size needed, broken at blanks to its width (a word wider than the window where the
// window ends), and no more rows than it has.
std::vector<std::string> small_window_notice(int columns, int rows);
