// Full-screen mode: the screen model drawn on a real terminal through ncursesw, and the terminal's
// keys turned into the console's key codes.
#define NCURSES_WIDECHAR 1
#include "devices.h"
#include "glyphs.h"

#include <curses.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace {

using Clock = std::chrono::steady_clock;

// Colours 0 to 7 in the text palette (black, blue, green, cyan, red, magenta, brown, grey) as
// curses numbers them.
constexpr short CURSES_COLORS[8] = { COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED,
    COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE };

// Longest single wait for a key. read_keys looks at the pending signal between waits, so a signal
// that arrives just after that check is still noticed within about this time.
constexpr int POLL_MS = 100;
constexpr const char* SIZE_NOTICE = "Please make this window at least 80 columns by 25 rows.";

// How text colours reach the terminal. With sixteen, the bright ones have curses colours of their
// own; with eight, they become the matching dark colour in bold; with none, colour is dropped and
// a background other than black shows as reverse video.
enum class ColorMode { none, eight, sixteen };

struct ScanKey {
    int curses_key;
    int scan_code;
};

// The keypad's corner keys share the scan codes of Home, Page Up, End and Page Down, so the caller
// sees no difference between the two sets.
constexpr ScanKey SCAN_KEYS[] = {
    { KEY_UP, SCAN_UP },
    { KEY_DOWN, SCAN_DOWN },
    { KEY_LEFT, SCAN_LEFT },
    { KEY_RIGHT, SCAN_RIGHT },
    { KEY_IC, SCAN_INSERT },
    { KEY_DC, SCAN_DELETE },
    { KEY_HOME, SCAN_HOME },
    { KEY_END, SCAN_END },
    { KEY_PPAGE, SCAN_PAGE_UP },
    { KEY_NPAGE, SCAN_PAGE_DOWN },
    { KEY_A1, SCAN_HOME },
    { KEY_A3, SCAN_PAGE_UP },
    { KEY_C1, SCAN_END },
    { KEY_C3, SCAN_PAGE_DOWN },
};

class TerminalDevice : public ConsoleDevice {
public:
    explicit TerminalDevice(const char* program_name)
        : program(program_name)
    {
    }
    ~TerminalDevice() override { leave(); }
    void show(const Screen& screen) override;
    KeyRead read_keys(int timeout_ms, std::deque<int>& keys,
        const volatile std::sig_atomic_t& pending_signal) override;
    void leave() override;

private:
    void enter();
    void draw();
    void draw_notice();
    void put_cell(int row, int column, const Cell& cell);
    short pair_for(int text, int background);
    bool take_key(int result, wint_t key, std::deque<int>& keys);

    const char* program;
    SCREEN* terminal = nullptr;
    ColorMode colors = ColorMode::none;
    // Indexed by the pair numbers of pair_for, 1 to 128. Slot 0 stays unused because pair 0 is
    // curses' own default pair.
    bool pair_ready[129] = {};
    // The last screen given to show, kept so that a resize during read_keys can be redrawn without
    // the caller's help.
    Screen latest {};
    Screen drawn {};
    // While false, the terminal may differ from `drawn`, so the next full draw puts out all cells
    // instead of the changed ones.
    bool drawn_valid = false;
    bool notice_shown = false;
    // 1 is shown, 0 hidden and -1 unknown; unknown makes the next draw set the cursor whatever is
    // wanted.
    int cursor_state = -1;
    unsigned bells_sounded = 0;
    int quick_failures = 0;
};

// Glyphs go out and typed characters come in as UTF-8, also where the locale names no character
// set.
void use_utf8_locale()
{
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void TerminalDevice::enter()
{
    // This has to come before newterm, because ncursesw takes its character encoding from the
    // locale.
    use_utf8_locale();
    // newterm returns null for a terminal it cannot use, where initscr would end the program
    // itself, so the message below can name the program and the terminal type.
    terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr) {
        const char* type = std::getenv("TERM");
        std::fprintf(stderr, "%s: cannot use the terminal type \"%s\"\n", program,
            type != nullptr ? type : "");
        std::exit(1);
    }
    set_term(terminal);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    // Milliseconds that curses waits after an ESC byte for the rest of a key sequence. A long wait
    // would hold up the Escape key itself.
    set_escdelay(25);
    if (has_colors() && start_color() == OK) {
        // Pair numbers must stay below COLOR_PAIRS, and pair_for goes up to 128 with sixteen
        // colours and up to 64 with eight.
        if (COLORS >= 16 && COLOR_PAIRS > 128)
            colors = ColorMode::sixteen;
        else if (COLORS >= 8 && COLOR_PAIRS > 64)
            colors = ColorMode::eight;
    }
    // Bells counted so far are taken as sounded. show stores the new screen before it calls enter,
    // so opening the terminal does not beep for old bells.
    bells_sounded = latest.bells;
    drawn_valid = false;
    cursor_state = -1;
}

void TerminalDevice::leave()
{
    // The null check lets the destructor run after an explicit leave without closing the terminal
    // twice.
    if (terminal == nullptr)
        return;
    curs_set(1);
    endwin();
    delscreen(terminal);
    terminal = nullptr;
}

short TerminalDevice::pair_for(int text, int background)
{
    const int foreground = colors == ColorMode::sixteen ? text : text & 7;
    // Eight backgrounds to a text colour, starting at 1. Text 14 on background 1 gives 1 + 112 + 1
    // = 114 with sixteen colours; with eight, 14 becomes 6 and the pair is 1 + 48 + 1 = 50.
    const auto pair = static_cast<short>(1 + foreground * 8 + background);
    if (!pair_ready[pair]) {
        short curses_text = CURSES_COLORS[foreground & 7];
        if (foreground >= 8)
            curses_text = static_cast<short>(curses_text + 8);
        init_pair(pair, curses_text, CURSES_COLORS[background]);
        pair_ready[pair] = true;
    }
    return pair;
}

void TerminalDevice::put_cell(int row, int column, const Cell& cell)
{
    // The masks keep pair_for within pair_ready whatever the cell holds: text 0 to 15, background
    // 0 to 7. Bit 16 of the text colour is the blink flag, taken separately below.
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

void TerminalDevice::draw_notice()
{
    erase();
    // Cut to the window's width so that the notice does not wrap. The limit is kept positive
    // because curses reads -1 as the whole string.
    mvaddnstr(0, 0, SIZE_NOTICE, COLS > 0 ? COLS : 1);
    curs_set(0);
    cursor_state = 0;
    refresh();
    notice_shown = true;
    drawn_valid = false;
}

void TerminalDevice::draw()
{
    if (LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS) {
        draw_notice();
        return;
    }
    if (notice_shown) {
        erase();
        notice_shown = false;
    }
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = cell_at(latest, row, column);
            if (!drawn_valid || cell != cell_at(drawn, row, column))
                put_cell(row, column, cell);
        }
    // Recorded after the loop, which compares against the previous screen.
    drawn = latest;
    drawn_valid = true;
    const int wanted_cursor = latest.cursor_shown ? 1 : 0;
    if (wanted_cursor != cursor_state) {
        curs_set(wanted_cursor);
        cursor_state = wanted_cursor;
    }
    // Writing cells moves the curses cursor, so it is placed after them. The model counts rows and
    // columns from 1, curses from 0.
    move(latest.row - 1, latest.column - 1);
    // Any change of the count gives one beep: going from 3 to 5 sounds once. Under the notice draw
    // returns earlier, so a bell waits until the screen is shown again.
    if (latest.bells != bells_sounded) {
        beep();
        bells_sounded = latest.bells;
    }
    refresh();
}

void TerminalDevice::show(const Screen& screen)
{
    latest = screen;
    if (terminal == nullptr)
        enter();
    draw();
}

// Appends the key codes of one key from wget_wch; false when the key means nothing here.
bool TerminalDevice::take_key(int result, wint_t key, std::deque<int>& keys)
{
    if (result == KEY_CODE_YES) {
        if (key == KEY_RESIZE) {
            drawn_valid = false;
            // Makes the next refresh repaint the whole terminal, whose contents after a resize
            // need not match what curses remembers.
            clearok(curscr, TRUE);
            draw();
            return false;
        }
        if (key == KEY_BACKSPACE) {
            keys.push_back(BACKSPACE_KEY);
            return true;
        }
        if (key == KEY_ENTER) {
            keys.push_back(ENTER_KEY);
            return true;
        }
        if (key >= KEY_F(1) && key <= KEY_F(10)) {
            keys.push_back(EXTENDED_KEY);
            // Relies on the scan codes of F1 to F10 being consecutive: F3 gives SCAN_F1 + 2.
            keys.push_back(SCAN_F1 + static_cast<int>(key - KEY_F(1)));
            return true;
        }
        for (const ScanKey& scan : SCAN_KEYS)
            if (static_cast<int>(key) == scan.curses_key) {
                keys.push_back(EXTENDED_KEY);
                keys.push_back(scan.scan_code);
                return true;
            }
        return false;
    }
    if (key == 127 || key == 8) {
        keys.push_back(BACKSPACE_KEY);
    } else if (key == '\n' || key == '\r') {
        keys.push_back(ENTER_KEY);
    } else if (key == 0) {
        return false;
    } else if (key < 127) {
        keys.push_back(static_cast<int>(key));
    } else {
        const int code = cp437_from_unicode(static_cast<char32_t>(key));
        if (code < 0)
            return false;
        keys.push_back(code);
    }
    return true;
}

KeyRead TerminalDevice::read_keys(
    int timeout_ms, std::deque<int>& keys, const volatile std::sig_atomic_t& pending_signal)
{
    if (terminal == nullptr)
        enter();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (pending_signal != 0)
            return KeyRead::interrupted;
        int wait = POLL_MS;
        if (timeout_ms >= 0) {
            // With a timeout of 250 the waits are about 100, 100 and 50. Keys that mean nothing do
            // not extend the deadline; a negative timeout never reaches this branch.
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                      .count();
            if (left <= 0)
                return KeyRead::timed_out;
            wait = static_cast<int>(std::min<long long>(left, POLL_MS));
        }
        timeout(wait);
        const Clock::time_point asked = Clock::now();
        wint_t key = 0;
        const int result = get_wch(&key);
        if (result == ERR) {
            // A terminal that has gone away fails at once, again and again.
            if (Clock::now() - asked < std::chrono::milliseconds(wait / 2))
                ++quick_failures;
            else
                quick_failures = 0;
            if (quick_failures > 50)
                return KeyRead::ended;
            continue;
        }
        quick_failures = 0;
        // Keys typed at the notice of a small window are dropped: nobody can see what they do.
        std::deque<int> taken;
        if (take_key(result, key, taken) && !notice_shown) {
            keys.insert(keys.end(), taken.begin(), taken.end());
            return KeyRead::keys;
        }
    }
}

}

std::unique_ptr<ConsoleDevice> make_terminal_device(const char* program_name)
{
    // The terminal is left alone until the first show or read_keys.
    return std::make_unique<TerminalDevice>(program_name);
}
