// The line editor: the text model and the editor screen.
#include "line_editor.h"

#include "console.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "league_settings.h"
#include "screen_helpers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The text and its terminator always fit; the spare end position needs one byte more.
constexpr int LONGEST_EDITED_TEXT = static_cast<int>(TEXT_WORK_BUFFER_SIZE) - 1;

constexpr int SCAN_F2 = SCAN_F1 + 1;
// After the mode on the bottom row, which names the way out; both modes are written 9 columns
// wide.
constexpr int MODE_COLUMNS = 9;
constexpr std::string_view KEY_HINT = "   Esc: keep   F2: game's text";
static_assert(MODE_COLUMNS + KEY_HINT.size() <= SCREEN_COLUMNS);

std::uint8_t byte_at(const LineEditor& editor, int position)
{
    return static_cast<std::uint8_t>(editor.text.bytes[position]);
}

// A character from 128 up is a letter of the code page (ä, Ö, «), kept like any other.
bool is_control_byte(std::uint8_t byte) { return byte < 32; }

// The last position that a move onto the line may take: the break character that ends it, the
// last shown character of a line cut inside a word, or the text's last position.
int last_position(const LineEditor& editor, const ShownLine& line)
{
    if (line.next >= editor.length)
        return editor.length - 1;
    if (line.next > line.start + line.width)
        return line.start + line.width;
    return line.start + line.width - 1;
}

int shown_line_holding(const LineEditor& editor, const ShownLines& lines)
{
    if (editor.length == 0)
        return -1;
    for (int i = lines.count - 1; i >= 0; --i)
        if (lines.lines[i].start <= editor.position && editor.position <= lines.lines[i].next)
            return i;
    return -1;
}

// The shown line of the cursor as placed, or nullptr when it stands on none.
const ShownLine* cursor_line(const LineEditor& editor, const ShownLines& lines)
{
    const int index = editor.cursor_row - EDITOR_FIRST_ROW;
    return index >= 0 && index < lines.count ? &lines.lines[index] : nullptr;
}

// Opens the spare end position after the text's last character, unless it is open already or the
// buffer has no room for it.
void open_end_position(LineEditor& editor)
{
    if (editor.length == 0 || byte_at(editor, editor.length - 1) == 0
        || editor.length + 1 > LONGEST_EDITED_TEXT)
        return;
    ++editor.length;
    editor.text.bytes[editor.length] = '\0';
}

void draw_shown_lines(const LineEditor& editor, const ShownLines& lines)
{
    set_text_position(EDITOR_FIRST_ROW, 1);
    char row[EDITOR_SHOWN_COLUMNS + 1];
    for (int i = 0; i < lines.count; ++i) {
        std::memcpy(row, editor.text.bytes + lines.lines[i].start, lines.lines[i].width);
        row[lines.lines[i].width] = '\0';
        pad_right(row, ' ', EDITOR_SHOWN_COLUMNS);
        screen_printf("%s\r\n", row);
    }
    row[0] = '\0';
    pad_right(row, ' ', EDITOR_SHOWN_COLUMNS);
    screen_printf("%s\r\n", row);
    set_text_position(SCREEN_ROWS, 1);
    out_text(editor.insert_mode ? "INSERT   " : "OVERWRITE");
    out_text(KEY_HINT);
}

void take_extended_key(
    LineEditor& editor, const ShownLines& lines, int scan_code, const std::string& game_text)
{
    switch (scan_code) {
    case SCAN_DELETE:
        delete_at_position(editor);
        break;
    case SCAN_LEFT:
        move_left(editor);
        break;
    case SCAN_RIGHT:
        move_right(editor);
        break;
    case SCAN_INSERT:
        editor.insert_mode = !editor.insert_mode;
        break;
    case SCAN_UP:
    case SCAN_DOWN:
        move_vertically(editor, lines, scan_code);
        break;
    case SCAN_HOME:
        move_to_line_start(editor, lines);
        break;
    case SCAN_END:
        move_to_line_end(editor, lines);
        break;
    case SCAN_F2:
        restore_line_editor(editor, game_text.c_str());
        break;
    default:
        break;
    }
}

// Acts on one key; false on Escape and when the program has to stop.
bool take_editor_key(LineEditor& editor, const ShownLines& lines, const std::string& game_text)
{
    const int key = get_key();
    if (key == ESCAPE_KEY || key == STOP_KEY)
        return false;
    if (key == EXTENDED_KEY) {
        const int scan_code = get_key();
        if (scan_code == STOP_KEY)
            return false;
        take_extended_key(editor, lines, scan_code, game_text);
    } else if (key == ENTER_KEY)
        move_vertically(editor, lines, ENTER_KEY);
    else if (key == BACKSPACE_KEY)
        delete_before_position(editor);
    else if (key >= 32 && !type_character(editor, static_cast<std::uint8_t>(key)))
        write_standard_output('\a');
    return true;
}

}

bool is_break_character(std::uint8_t byte) { return byte <= 32; }

void start_line_editor(LineEditor& editor, const char* text)
{
    char* bytes = editor.text.bytes;
    if (text != bytes) {
        const std::size_t length = strnlen(text, LONGEST_EDITED_TEXT);
        std::memcpy(bytes, text, length);
        bytes[length] = '\0';
    }
    bytes[LONGEST_EDITED_TEXT] = '\0';
    char* kept = bytes;
    for (const char* at = bytes; *at != '\0'; ++at)
        if (!is_control_byte(static_cast<std::uint8_t>(*at)))
            *kept++ = *at;
    *kept = '\0';
    editor.length = static_cast<int>(kept - bytes);
    editor.position = 0;
    editor.insert_mode = false;
    editor.moved_vertically = false;
    editor.cursor_row = 1;
    editor.cursor_column = 1;
}

void restore_line_editor(LineEditor& editor, const char* text)
{
    const bool insert_mode = editor.insert_mode;
    start_line_editor(editor, text);
    editor.insert_mode = insert_mode;
}

ShownLines cut_shown_lines(const LineEditor& editor)
{
    ShownLines lines;
    int start = 0;
    for (;;) {
        int width = editor.length - start;
        if (start + EDITOR_LINE_WIDTH < editor.length) {
            width = EDITOR_LINE_WIDTH;
            for (int w = EDITOR_LINE_WIDTH; w >= EDITOR_SHORTEST_BROKEN_LINE; --w)
                if (is_break_character(byte_at(editor, start + w))) {
                    width = w;
                    break;
                }
        }
        // The blank at which a line is broken is not shown; the terminator counts as one.
        const int next
            = start + width + (is_break_character(byte_at(editor, start + width)) ? 1 : 0);
        lines.lines[lines.count++] = ShownLine { start, width, next };
        if (lines.count == EDITOR_MAX_LINES || next >= editor.length)
            return lines;
        start = next;
    }
}

void place_cursor(LineEditor& editor, const ShownLines& lines)
{
    editor.position = std::max(std::min(editor.position, editor.length - 1), 0);
    if (editor.moved_vertically) {
        const int index = editor.cursor_row - EDITOR_FIRST_ROW;
        if (index >= 0 && index < lines.count) {
            const ShownLine& line = lines.lines[index];
            const int under = line.start + editor.cursor_column - 1;
            editor.position = std::max(std::min(under, last_position(editor, line)), 0);
        }
        set_text_position(editor.cursor_row, editor.cursor_column);
        return;
    }
    const int index = shown_line_holding(editor, lines);
    if (index < 0) {
        editor.cursor_row = 1;
        editor.cursor_column = 1;
    } else {
        editor.cursor_row = EDITOR_FIRST_ROW + index;
        editor.cursor_column = editor.position - lines.lines[index].start + 1;
    }
    set_text_position(editor.cursor_row, editor.cursor_column);
}

bool type_character(LineEditor& editor, std::uint8_t character)
{
    const int length = editor.length + (editor.insert_mode ? 1 : 0);
    const int position = editor.position + 1;
    if ((position >= length ? position + 1 : length) > LONGEST_EDITED_TEXT)
        return false;
    if (editor.insert_mode) {
        std::memmove(editor.text.bytes + editor.position + 1, editor.text.bytes + editor.position,
            editor.length - editor.position + 1);
        ++editor.length;
    }
    editor.text.bytes[editor.position++] = static_cast<char>(character);
    if (editor.position >= editor.length) {
        editor.length = editor.position + 1;
        editor.text.bytes[editor.position] = '\0';
        editor.text.bytes[editor.length] = '\0';
    }
    editor.moved_vertically = false;
    return true;
}

void delete_before_position(LineEditor& editor)
{
    if (editor.position <= 0)
        return;
    std::memmove(editor.text.bytes + editor.position - 1, editor.text.bytes + editor.position,
        editor.length - editor.position + 1);
    --editor.length;
    --editor.position;
    editor.moved_vertically = false;
}

void delete_at_position(LineEditor& editor)
{
    if (editor.length <= 0)
        return;
    std::memmove(editor.text.bytes + editor.position, editor.text.bytes + editor.position + 1,
        editor.length - editor.position);
    --editor.length;
    editor.moved_vertically = false;
}

void move_left(LineEditor& editor)
{
    if (editor.position > 0)
        --editor.position;
    editor.moved_vertically = false;
}

void move_right(LineEditor& editor)
{
    if (editor.position < editor.length - 1)
        ++editor.position;
    editor.moved_vertically = false;
}

void move_vertically(LineEditor& editor, const ShownLines& lines, int key)
{
    const int last_row = EDITOR_FIRST_ROW + lines.count - 1;
    int row = editor.cursor_row;
    if (key == SCAN_UP)
        row = std::max(row - 1, EDITOR_FIRST_ROW);
    else if (row < EDITOR_FIRST_ROW)
        // No shown line holds the position (an empty text, or one past the 21st line).
        row = last_row;
    else
        row = std::min(row + 1, last_row);
    int column = key == ENTER_KEY ? 1 : editor.cursor_column;
    if (row == last_row) {
        const ShownLine& line = lines.lines[lines.count - 1];
        column = std::max(std::min(column, last_position(editor, line) - line.start + 1), 1);
    }
    editor.cursor_row = row;
    editor.cursor_column = column;
    editor.moved_vertically = true;
}

void move_to_line_start(LineEditor& editor, const ShownLines& lines)
{
    const ShownLine* line = cursor_line(editor, lines);
    if (line == nullptr)
        return;
    editor.position = line->start;
    editor.moved_vertically = false;
}

void move_to_line_end(LineEditor& editor, const ShownLines& lines)
{
    const ShownLine* line = cursor_line(editor, lines);
    if (line == nullptr)
        return;
    if (line->next >= editor.length) {
        open_end_position(editor);
        editor.position = std::max(editor.length - 1, 0);
    } else
        editor.position = last_position(editor, *line);
    editor.moved_vertically = false;
}

void edit_text(
    ExtraTextStore& store, const TextDictionaries& dictionaries, std::int16_t text_number)
{
    const int slot = find_text_item(text_number);
    if (slot == NO_TEXT_ITEM)
        return;
    clear_screen_in_colours(league_settings().text_color, league_settings().background_color);
    set_text_position(1, 1);
    screen_printf("Text item %d: %s\r\n\n", text_number, text_item(slot).label);
    LineEditor editor;
    // The game's own text as the editor opens it for an empty slot. F2 brings it back, and a text
    // equal to it on Escape leaves the slot empty, so that the item goes on following the game's
    // dictionaries.
    expand_game_text(dictionaries, text_number, editor.text);
    start_line_editor(editor, editor.text.bytes);
    const std::string game_text(editor.text.bytes, static_cast<std::size_t>(editor.length));
    if (const char* stored = store.text(slot))
        start_line_editor(editor, stored);
    // While the editor is open its text is part of what a recovery file keeps.
    OpenText open(store, slot, editor.text, game_text.c_str());
    for (;;) {
        const ShownLines lines = cut_shown_lines(editor);
        draw_shown_lines(editor, lines);
        place_cursor(editor, lines);
        if (!take_editor_key(editor, lines, game_text))
            break;
    }
    // A stop stores nothing: the open text stays open, for a recovery file to take if it changed.
    if (!console_stopped())
        open.store_text();
}
