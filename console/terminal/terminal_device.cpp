// Full-screen mode: the screen model drawn on a real terminal through ncursesw, and the terminal's
// keys turned into the console's key codes.
#define NCURSES_WIDECHAR 1
#include "devices.h"
#include "frame.h"
#include "glyphs.h"
#include "key_decoder.h"
#include "row_shift.h"
#include "terminal_type.h"

#include <curses.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Colours 0 to 7 in the text palette (black, blue, green, cyan, red, magenta, brown, grey) as
// curses numbers them.
constexpr short CURSES_COLORS[8] = { COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED,
    COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE };

enum class ColorMode { none, eight, sixteen };

struct DescribedKey {
    const char* capability;
    int key;
};

constexpr int extended(int scan_code) { return EXTENDED_KEY_BASE + scan_code; }

// The keys whose sequences the terminal's description gives. The keypad's corners are Home,
// Page Up, End and Page Down, as on a PC keypad.
constexpr DescribedKey DESCRIBED_KEYS[] = {
    { "kcuu1", extended(SCAN_UP) },
    { "kcud1", extended(SCAN_DOWN) },
    { "kcub1", extended(SCAN_LEFT) },
    { "kcuf1", extended(SCAN_RIGHT) },
    { "kich1", extended(SCAN_INSERT) },
    { "kdch1", extended(SCAN_DELETE) },
    { "khome", extended(SCAN_HOME) },
    { "kend", extended(SCAN_END) },
    { "kpp", extended(SCAN_PAGE_UP) },
    { "knp", extended(SCAN_PAGE_DOWN) },
    { "ka1", extended(SCAN_HOME) },
    { "ka3", extended(SCAN_PAGE_UP) },
    { "kc1", extended(SCAN_END) },
    { "kc3", extended(SCAN_PAGE_DOWN) },
    { "kf1", extended(SCAN_F1) },
    { "kf2", extended(SCAN_F1 + 1) },
    { "kf3", extended(SCAN_F1 + 2) },
    { "kf4", extended(SCAN_F1 + 3) },
    { "kf5", extended(SCAN_F1 + 4) },
    { "kf6", extended(SCAN_F1 + 5) },
    { "kf7", extended(SCAN_F1 + 6) },
    { "kf8", extended(SCAN_F1 + 7) },
    { "kf9", extended(SCAN_F1 + 8) },
    { "kf10", extended(SCAN_F1 + 9) },
    { "kent", ENTER_KEY },
    { "kbs", BACKSPACE_KEY },
};

// The terminal's ways of moving the rest of a row sideways from the cursor, which stays where it
// is: inserting blanks (the cells pushed past the right edge are lost) or deleting cells (blanks
// come in at the right edge). nullptr for a way the terminal lacks.
struct RowShifting {
    const char* insert_cells = nullptr;
    const char* insert_cell = nullptr;
    const char* delete_cells = nullptr;
    const char* delete_cell = nullptr;
};

class TerminalDevice : public FullScreenDevice {
public:
    TerminalDevice() = default;
    ~TerminalDevice() override { leave(); }
    void leave() override;

private:
    bool enter() override;
    bool entered() const override { return terminal != nullptr; }
    WindowSize window_size() const override { return { COLS, LINES }; }
    void clear_window() override { erase(); }
    void draw_notice(const std::vector<std::string>& lines, bool hide_cursor) override;
    void draw_changes(const FrameChanges& changes) override;
    int rest_of_key_ms() const override;
    InputRead read_input(int wait_ms, std::deque<int>& taken,
        const volatile std::sig_atomic_t& pending_signal) override;
    void describe_keys();
    void describe_shifting();
    void start_colors();
    void shift_rows(const Screen& wanted, const Screen& shown);
    void put_cell(int row, int column, const Cell& cell);
    short pair_for(int text, int background);
    short eight_color_pair(int text, int background);
    short nearest_eight_color_pair(int text, int background) const;

    SCREEN* terminal = nullptr;
    ColorMode colors = ColorMode::none;
    RowShifting shifting {};
    bool pair_ready[129] = {};
    // With 8 colours the pairs are given out as the screen needs them; -1 for none yet.
    short eight_pairs[8][8] = {};
    short next_pair = 1;
    KeyDecoder decoder {};
    Clock::time_point last_byte {};
};

// Glyphs go out and typed characters come in as UTF-8, also where the locale names no character
// set.
void use_utf8_locale()
{
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void refuse_terminal_type(const char* program)
{
    const char* type = std::getenv("TERM");
    std::fprintf(
        stderr, "%s: cannot use the terminal type \"%s\"\n", program, type != nullptr ? type : "");
}

// A string of the terminal's description, or nullptr when it has none.
const char* capability_string(const char* name)
{
    const char* value = tigetstr(name);
    return value != reinterpret_cast<const char*>(-1) ? value : nullptr;
}

bool TerminalDevice::enter()
{
    use_utf8_locale();
    terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr)
        return false;
    set_term(terminal);
    if (capability_string("cup") == nullptr) {
        leave();
        return false;
    }
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keys' sequences are decoded here, not by curses: an unknown one is swallowed whole
    // instead of coming in as Escape and text.
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    describe_keys();
    describe_shifting();
    start_colors();
    return true;
}

void TerminalDevice::describe_keys()
{
    decoder = KeyDecoder {};
    for (const DescribedKey& described : DESCRIBED_KEYS) {
        if (const char* bytes = capability_string(described.capability))
            describe_key(decoder, bytes, described.key);
    }
}

// The one-cell forms are left out where the terminal has an insert or a delete mode: they may work
// only inside it. A terminal that must not move its cursor in colour, or whose attributes take up
// cells, is redrawn cell by cell.
void TerminalDevice::describe_shifting()
{
    shifting = RowShifting {};
    if (tigetflag("msgr") <= 0 || tigetnum("xmc") > 0)
        return;
    shifting.insert_cells = capability_string("ich");
    shifting.delete_cells = capability_string("dch");
    if (capability_string("smir") == nullptr)
        shifting.insert_cell = capability_string("ich1");
    if (capability_string("smdc") == nullptr)
        shifting.delete_cell = capability_string("dch1");
}

// 16 colours need 128 pairs. With 8 colours the 64 combinations need 64 pairs, and pair 0, the
// terminal's default, is made grey on black so that a terminal with exactly 64 has them all.
void TerminalDevice::start_colors()
{
    colors = ColorMode::none;
    std::fill(std::begin(pair_ready), std::end(pair_ready), false);
    for (auto& row : eight_pairs)
        std::fill(std::begin(row), std::end(row), static_cast<short>(-1));
    next_pair = 1;
    if (!has_colors() || start_color() != OK || COLORS < 8)
        return;
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        colors = ColorMode::sixteen;
        return;
    }
    colors = ColorMode::eight;
    if (assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK)
        eight_pairs[DEFAULT_TEXT_COLOR][DEFAULT_BACKGROUND_COLOR] = 0;
}

void TerminalDevice::leave()
{
    if (terminal == nullptr)
        return;
    curs_set(1);
    endwin();
    delscreen(terminal);
    terminal = nullptr;
}

short TerminalDevice::pair_for(int text, int background)
{
    if (colors == ColorMode::eight)
        return eight_color_pair(text & 7, background);
    const auto pair = static_cast<short>(1 + text * 8 + background);
    if (!pair_ready[pair]) {
        short curses_text = CURSES_COLORS[text & 7];
        if (text >= 8)
            curses_text = static_cast<short>(curses_text + 8);
        init_pair(pair, curses_text, CURSES_COLORS[background]);
        pair_ready[pair] = true;
    }
    return pair;
}

short TerminalDevice::eight_color_pair(int text, int background)
{
    short& pair = eight_pairs[text][background];
    if (pair >= 0)
        return pair;
    if (next_pair < COLOR_PAIRS
        && init_pair(next_pair, CURSES_COLORS[text], CURSES_COLORS[background]) == OK) {
        pair = next_pair++;
        return pair;
    }
    return nearest_eight_color_pair(text, background);
}

// For a terminal with fewer pairs than combinations: the pair given out that is nearest, the
// background weighing more than the text, and never one whose text would vanish in it. Bits 0
// to 2 of a colour are blue, green and red.
short TerminalDevice::nearest_eight_color_pair(int text, int background) const
{
    short nearest = 0;
    int nearest_cost = INT_MAX;
    for (int other_text = 0; other_text < 8; ++other_text)
        for (int other_background = 0; other_background < 8; ++other_background) {
            const short pair = eight_pairs[other_text][other_background];
            if (pair < 0)
                continue;
            int cost = 4 * std::popcount(static_cast<unsigned>(background ^ other_background))
                + std::popcount(static_cast<unsigned>(text ^ other_text));
            if (other_text == other_background && text != background)
                cost += 100;
            if (cost < nearest_cost) {
                nearest = pair;
                nearest_cost = cost;
            }
        }
    return nearest;
}

void TerminalDevice::put_cell(int row, int column, const Cell& cell)
{
    const int text = cell.text_color & 15;
    const int background = cell.background_color & 7;
    attr_t attributes = (cell.text_color & 16) != 0 ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colors != ColorMode::none)
        pair = pair_for(text, background);
    if (colors != ColorMode::sixteen && text >= 8)
        attributes |= A_BOLD;
    if (colors == ColorMode::none && background != 0)
        attributes |= A_REVERSE;
    wchar_t glyph[2] = { static_cast<wchar_t>(cp437_glyph(cell.code)), L'\0' };
    cchar_t character;
    setcchar(&character, glyph, attributes, pair, nullptr);
    // The lower right corner reports an error because the cursor cannot move on; the cell is drawn.
    mvadd_wch(row - 1, column - 1, &character);
}

ShiftWays shift_ways(const RowShifting& shifting)
{
    return { shifting.insert_cells != nullptr || shifting.insert_cell != nullptr,
        shifting.delete_cells != nullptr || shifting.delete_cell != nullptr };
}

// The terminal's sequence for a shift at the cursor; empty when it has none.
std::string shift_sequence(const RowShifting& shifting, int places)
{
    const int count = std::abs(places);
    const char* cells = places > 0 ? shifting.insert_cells : shifting.delete_cells;
    const char* cell = places > 0 ? shifting.insert_cell : shifting.delete_cell;
    std::string sequence;
    if (cells != nullptr) {
        if (const char* expanded = tiparm(cells, count))
            sequence = expanded;
    } else if (cell != nullptr) {
        for (int i = 0; i < count; ++i)
            sequence += cell;
    }
    return sequence;
}

// Shifts a row of curses' copy of the terminal's screen, as read into cells (COLS of them and an
// end mark), as the terminal shifts it. The cells that the shift leaves behind hold what no screen
// draws, so curses draws them afresh.
void shift_known_row(int y, RowShift shift, std::vector<cchar_t>& cells)
{
    const auto start = cells.begin() + shift.column;
    const auto end = cells.begin() + COLS;
    const int places = std::abs(shift.places);
    cchar_t unknown;
    const wchar_t blank[2] = { L' ', L'\0' };
    setcchar(&unknown, blank, A_INVIS | A_PROTECT, 0, nullptr);
    if (shift.places > 0) {
        std::copy_backward(start, end - places, end);
        std::fill(start, start + places, unknown);
    } else {
        std::copy(start + places, end, start);
        std::fill(end - places, end, unknown);
    }
    mvwadd_wchnstr(curscr, y, 0, cells.data(), COLS);
}

void TerminalDevice::draw_notice(const std::vector<std::string>& lines, bool hide_cursor)
{
    erase();
    int row = 0;
    for (const std::string& line : lines)
        mvaddnstr(row++, 0, line.data(), static_cast<int>(line.size()));
    if (hide_cursor)
        curs_set(0);
    refresh();
}

// A row whose cells moved sideways (a character typed or removed early in a text moves every line
// after it) is shifted by the terminal, for a few bytes instead of a row of cells; curses then
// draws what still differs from its copy of the terminal's screen, shifted to match. mvcur and
// putp write through stdio, past curses' own buffer, so this goes out whole before curses draws.
void TerminalDevice::shift_rows(const Screen& wanted, const Screen& shown)
{
    const ShiftWays ways = shift_ways(shifting);
    if (!ways.insert && !ways.remove)
        return;
    int known_y = 0;
    int known_x = 0;
    getyx(curscr, known_y, known_x);
    // Where the cursor stands is not known before the first move, which therefore addresses it.
    int cursor_y = -1;
    int cursor_x = -1;
    std::vector<cchar_t> row(static_cast<std::size_t>(COLS) + 1);
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        const RowShift shift
            = best_row_shift(screen_row(wanted, y + 1), screen_row(shown, y + 1), ways);
        if (shift.places == 0)
            continue;
        const std::string sequence = shift_sequence(shifting, shift.places);
        if (sequence.empty() || mvwin_wchnstr(curscr, y, 0, row.data(), COLS) == ERR)
            continue;
        if (mvcur(cursor_y, cursor_x, y, shift.column) == ERR)
            break;
        cursor_y = y;
        cursor_x = shift.column;
        putp(sequence.c_str());
        shift_known_row(y, shift, row);
    }
    wmove(curscr, known_y, known_x);
    if (cursor_y >= 0)
        std::fflush(stdout);
}

void TerminalDevice::draw_changes(const FrameChanges& changes)
{
    if (changes.drawn != nullptr)
        shift_rows(changes.screen, *changes.drawn);
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = cell_at(changes.screen, row, column);
            if (changes.drawn == nullptr || cell != cell_at(*changes.drawn, row, column))
                put_cell(row, column, cell);
        }
    if (changes.cursor_look_changes)
        curs_set(changes.screen.cursor_shown ? 1 : 0);
    move(changes.screen.row - 1, changes.screen.column - 1);
    if (changes.bell)
        beep();
    refresh();
}

int TerminalDevice::rest_of_key_ms() const
{
    if (!key_decoder_waiting(decoder))
        return -1;
    const auto since
        = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte).count();
    return static_cast<int>(std::clamp<long long>(KEY_WAIT_MS - since, 1, KEY_WAIT_MS));
}

InputRead TerminalDevice::read_input(
    int wait_ms, std::deque<int>& taken, const volatile std::sig_atomic_t&)
{
    const bool key_begun = key_decoder_waiting(decoder);
    timeout(wait_ms);
    const Clock::time_point asked = Clock::now();
    const int input = getch();
    if (input == ERR) {
        // A terminal that has gone away fails at once, again and again.
        const bool failed = Clock::now() - asked < std::chrono::milliseconds(wait_ms / 2);
        if (key_begun && Clock::now() - last_byte >= std::chrono::milliseconds(KEY_WAIT_MS))
            decode_key_pause(decoder, taken);
        return failed ? InputRead::failed : InputRead::read;
    }
    if (input == KEY_RESIZE) {
        clearok(curscr, TRUE);
        redraw();
    } else if (input >= 0 && input <= 0xFF) {
        last_byte = Clock::now();
        decode_key_byte(decoder, static_cast<unsigned char>(input), taken);
    }
    return InputRead::read;
}

}

std::unique_ptr<ConsoleDevice> make_terminal_device(const char* program_name)
{
    if (!terminal_type_can_show_screen()) {
        refuse_terminal_type(program_name);
        return nullptr;
    }
    return std::make_unique<TerminalDevice>();
}
