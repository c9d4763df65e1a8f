// The 80x25 screen model: cells, cursor, colours and the teletype rules of out_text.
#include "screen.h"

#include "glyphs.h"

#include <algorithm>

namespace {

// Keeps the screen as an array of cells plus a cursor that stays inside it. Text goes byte by byte
// through out_bytes, which moves the cursor or stores a cell in the current colours, wrapping and
// scrolling as needed. The text functions read the cells back without their colours, and the
// notice for a small window is built apart from any screen.
constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;

// The copy runs forward onto earlier cells, so the overlap does no harm. The new bottom row takes
// the current colours, not those of the row above.
void scroll_up(Screen& screen)
{
    std::copy(screen.cells.begin() + SCREEN_COLUMNS, screen.cells.end(), screen.cells.begin());
    const Cell blank { ' ', screen.text_color, screen.background_color };
    std::fill(screen.cells.end() - SCREEN_COLUMNS, screen.cells.end(), blank);
}

void new_line(Screen& screen)
{
    screen.column = 1;
    if (screen.row == SCREEN_ROWS)
        scroll_up(screen);
    else
        ++screen.row;
}

// The wrap comes with the 80th character, not with the one after it: 80 characters and then CR LF
// leave an empty row between, and a character in the last cell of row 25 scrolls at once.
void put_character(Screen& screen, std::uint8_t code)
{
    cell_at(screen, screen.row, screen.column)
        = Cell { code, screen.text_color, screen.background_color };
    if (screen.column == SCREEN_COLUMNS)
        new_line(screen);
    else
        ++screen.column;
}

// Where the bell does not sound, BEL is stored as a character and takes up a cell.
void out_bytes(Screen& screen, std::string_view text, bool bell_sounds)
{
    for (char byte : text) {
        const auto code = static_cast<std::uint8_t>(byte);
        if (code == CR)
            screen.column = 1;
        else if (code == LF)
            new_line(screen);
        else if (code == BEL && bell_sounds)
            ++screen.bells;
        else
            put_character(screen, code);
    }
}

// Code 0 counts as blank like a space, and colours are ignored, so a row of coloured blanks has
// width 0.
std::size_t used_width(const Screen& screen, int row)
{
    std::size_t width = SCREEN_COLUMNS;
    while (width > 0) {
        std::uint8_t code = cell_at(screen, row, static_cast<int>(width)).code;
        if (code != ' ' && code != 0)
            break;
        --width;
    }
    return width;
}

}

Cell& cell_at(Screen& screen, int row, int column)
{
    // Rows and columns count from 1 and are not checked here: row 2, column 1 is index 80.
    return screen.cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + (column - 1))];
}

const Cell& cell_at(const Screen& screen, int row, int column)
{
    return screen.cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + (column - 1))];
}

void screen_clear(Screen& screen)
{
    screen.cells.fill(Cell { ' ', screen.text_color, screen.background_color });
    screen.row = 1;
    screen.column = 1;
}

TextPosition screen_set_position(Screen& screen, int row, int column)
{
    const TextPosition previous { screen.row, screen.column };
    screen.row = std::clamp(row, 1, SCREEN_ROWS);
    screen.column = std::clamp(column, 1, SCREEN_COLUMNS);
    return previous;
}

void screen_set_text_color(Screen& screen, int color)
{
    // Keeps 0 to 31, so 33 becomes 1; the bit worth 16 is kept beside the 16 colours.
    screen.text_color = static_cast<std::uint8_t>(color & 31);
}

void screen_set_background_color(Screen& screen, int color)
{
    screen.background_color = static_cast<std::uint8_t>(color & 7);
}

void screen_out_text(Screen& screen, std::string_view text) { out_bytes(screen, text, false); }

void screen_out_standard(Screen& screen, std::string_view text) { out_bytes(screen, text, true); }

std::string screen_row_text(const Screen& screen, int row)
{
    std::string line;
    const std::size_t width = used_width(screen, row);
    for (std::size_t column = 1; column <= width; ++column)
        append_utf8(line, cp437_glyph(cell_at(screen, row, static_cast<int>(column)).code));
    return line;
}

std::string screen_as_text(const Screen& screen)
{
    int last_row = SCREEN_ROWS;
    while (last_row > 0 && used_width(screen, last_row) == 0)
        --last_row;
    std::string text;
    for (int row = 1; row <= last_row; ++row) {
        text += screen_row_text(screen, row);
        text += '\n';
    }
    return text;
}

namespace {

void wrap_into(
    std::vector<std::string>& lines, std::size_t width, std::size_t most, std::string_view text)
{
    while (!text.empty() && lines.size() < most) {
        std::size_t length = text.size();
        if (length > width) {
            // The search starts at index width, so a word that exactly fills the line stays whole:
            // "This window is" breaks after "This window" at width 11, but after "This" at width
            // 10.
            length = text.rfind(' ', width);
            if (length == std::string_view::npos || length == 0)
                length = width;
        }
        lines.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
}

}

std::vector<std::string> small_window_notice(int columns, int rows)
{
    const std::string size = "This window is " + std::to_string(columns) + " columns by "
        + std::to_string(rows) + " rows.";
    const std::string needed = "Please make it at least " + std::to_string(SCREEN_COLUMNS)
        + " columns by " + std::to_string(SCREEN_ROWS) + " rows.";
    // At least 1, so that each line cut takes a character off the text.
    const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
    const std::size_t most = rows > 0 ? static_cast<std::size_t>(rows) : 0;
    std::vector<std::string> lines;
    wrap_into(lines, width, most, size);
    // Both calls add to the same lines, so the limit holds for the two sentences together.
    wrap_into(lines, width, most, needed);
    return lines;
}
