// The line editor: its text model (the text cut into shown lines of at most 78 characters, the
// edit position and the cursor) and the editor screen, which draws it and feeds it keys.
#pragma once

#include "text_buffer.h"

#include <cstdint>

class ExtraTextStore;
struct TextDictionaries;

constexpr int EDITOR_FIRST_ROW = 3;
constexpr int EDITOR_MAX_LINES = 21;
constexpr int EDITOR_LINE_WIDTH = 78;
constexpr int EDITOR_SHORTEST_BROKEN_LINE = 41;
constexpr int EDITOR_SHOWN_COLUMNS = 79;

struct ShownLine {
    int start; // first position
    int width; // characters shown
    int next; // where the next line starts: past the break character when there is one
};

struct ShownLines {
    ShownLine lines[EDITOR_MAX_LINES];
    int count = 0;
};

struct LineEditor {
    TextBuffer text; // the text edited, zero-terminated at its length
    int length = 0; // positions worked on: the text, and a spare end position when one is open
    int position = 0; // where the next typed character goes
    bool insert_mode = false;
    // After Up, Down or Enter the cursor stands where the move put it rather than on the position.
    bool moved_vertically = false;
    int cursor_row = 1;
    int cursor_column = 1;
};

// A blank or a control byte (below 32): lines are broken there.
bool is_break_character(std::uint8_t byte);

// Takes the text (which may be the editor's own) into the editor, cut to fit and cleared of control
// bytes (below 32; a character from 128 up stays), at position 0 in overwrite mode.
void start_line_editor(LineEditor& editor, const char* text);
// Takes the text into the editor as start_line_editor does, keeping the mode: F2's way back to
// the game's own text.
void restore_line_editor(LineEditor& editor, const char* text);

// The shown lines of the editor's text, at most 21, from position 0. There is always one.
ShownLines cut_shown_lines(const LineEditor& editor);

// Brings the position into the text and places the cursor: on the shown line that holds the
// position, or at row 1, column 1 when none does; after a vertical move at that move's row and
// column, taking the position under it.
void place_cursor(LineEditor& editor, const ShownLines& lines);

// Puts a character at the position (inserting in insert mode) and moves past it. Refuses, giving
// false, when the text would no longer fit in its buffer.
bool type_character(LineEditor& editor, std::uint8_t character);
void delete_before_position(LineEditor& editor); // Backspace
void delete_at_position(LineEditor& editor); // Delete
void move_left(LineEditor& editor);
void move_right(LineEditor& editor);
// Up, Down or Enter (down to column 1) from the cursor as placed, kept within the shown lines.
void move_vertically(LineEditor& editor, const ShownLines& lines, int key);
// Home and End: to the first or the last position of the shown line of the cursor as placed. On
// the text's last line End goes past its last character, opening a spare end position when the
// buffer has room for one. Both do nothing while no shown line holds the cursor.
void move_to_line_start(LineEditor& editor, const ShownLines& lines);
void move_to_line_end(LineEditor& editor, const ShownLines& lines);

// The line editor on the item of a text number, starting from its text or the game's own; on
// Escape stores the text in the store, or empties the slot when the text is the game's own as the
// editor opened it. Does nothing for a number that no catalogue entry carries.
void edit_text(
    ExtraTextStore& store, const TextDictionaries& dictionaries, std::int16_t text_number);
