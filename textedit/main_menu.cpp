// The main menu: the three groups of texts, the way out, and behind ~ the coding view that shows a
// user's text as the game would store it.
#include "main_menu.h"

#include "chooser.h"
#include "console.h"
#include "extra_text_store.h"
#include "league_settings.h"
#include "screen_helpers.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int CODING_VIEW_KEY = '~';
constexpr int EXIT_SAVED = 0;
constexpr int EXIT_NOT_SAVED = 1; // XTRATEXT.DAT could not be read, so it was left as it was
constexpr const char* UNREADABLE_NOTICE = "XTRATEXT.DAT cannot be read; it will not be replaced.";

void write_at(int row, int column, const std::string& text)
{
    set_text_position(row, column);
    out_text(text);
}

// A row of the title box: its left edge, the inside of 38 characters and its right edge.
std::string box_row(char left, const std::string& inside, char right)
{
    std::string row(1, left);
    row += inside;
    row += right;
    return row;
}

std::string centred(std::size_t before, const char* title, std::size_t after)
{
    std::string inside(before, ' ');
    inside += title;
    inside.append(after, ' ');
    return inside;
}

void draw_main_menu(const ExtraTextStore& store)
{
    clear_screen_in_colours(league_settings().text_color, league_settings().background_color);
    const std::string rule(38, '\xC4');
    write_at(1, 21, box_row('\xDA', rule, '\xBF'));
    write_at(2, 21, box_row('\xB3', centred(11, "ZOVA Pro Hockey", 12), '\xB3'));
    write_at(3, 21, box_row('\xB3', centred(10, "Text Editing Menu", 11), '\xB3'));
    write_at(4, 21, box_row('\xC0', rule, '\xD9'));
    write_at(6, 20, "You May Choose From the Following Options:");
    write_at(9, 24, "1. Goals Scored");
    write_at(11, 24, "2. Hits");
    write_at(13, 24, "3. Fights");
    write_at(15, 24, "0. Exit");
    if (store.unreadable())
        write_at(20, 14, UNREADABLE_NOTICE);
    write_at(17, 24, "Press the letter of your choice:");
}

// Bytes 32 to 127 stand as themselves, any other as \x and the byte widened as a signed one.
std::string coded_text_for_screen(const char* coded)
{
    std::string shown;
    for (const char* at = coded; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 32 && byte <= 127) {
            shown += static_cast<char>(byte);
            continue;
        }
        char escape[8];
        const auto widened = static_cast<std::uint16_t>(static_cast<std::int8_t>(byte));
        std::snprintf(escape, sizeof escape, "\\x%x", static_cast<unsigned>(widened));
        shown += escape;
    }
    return shown;
}

void show_coding_view(const ExtraTextStore& store)
{
    char answer[5];
    prompt_line("\r\nEnter text # to encode", answer, 4);
    if (console_stopped())
        return;
    TextBuffer buffer;
    const char* coded = store.encode(static_cast<std::int16_t>(parse_typed_number(answer)), buffer);
    if (coded == nullptr)
        write_standard_output("No extra text.");
    else
        write_standard_output(coded_text_for_screen(coded));
    write_standard_output("\r\nPress a key.");
    get_key();
}

// Y or N (either case); Escape counts as N, and every other key is passed over. A stop counts as N.
bool confirm_overwrite()
{
    write_standard_output("\r\nXTRATEXT.DAT was changed by another program. Overwrite it (Y/N)?");
    for (;;) {
        const int key = wait_key();
        if (key == 'Y' || key == 'y')
            return true;
        if (key == 'N' || key == 'n' || key == ESCAPE_KEY || key == STOP_KEY)
            return false;
    }
}

// How leaving the menu ended: the exit status, or nothing when the menu comes back.
using LeftWith = std::optional<int>;

// A file that could not be read is left alone; the texts of the run go to a recovery file.
LeftWith leave_unreadable(ExtraTextStore& store)
{
    if (store.has_unsaved_edits()) {
        std::string written;
        if (store.save_recovery(written) != SAVE_DONE) {
            write_standard_output("\r\nCannot write XTRATEXT.SAV. Press a key.");
            wait_key();
            return std::nullopt;
        }
        write_standard_output("\r\nYour texts are in " + written + ".");
    }
    return EXIT_NOT_SAVED;
}

LeftWith leave(ExtraTextStore& store)
{
    if (store.unreadable())
        return leave_unreadable(store);
    std::int16_t result = store.save();
    if (result == SAVE_CHANGED_ELSEWHERE) {
        if (!confirm_overwrite())
            return std::nullopt;
        result = store.save(true);
    }
    if (result == SAVE_DONE)
        return EXIT_SAVED;
    write_standard_output("\r\nCannot write XTRATEXT.DAT. Press a key.");
    wait_key();
    return std::nullopt;
}

// A lost terminal or a request to end from outside must not lose the edits of the run; Ctrl-C
// and the end of stream-mode input are the user's own way out and write nothing.
void keep_unsaved_edits(ExtraTextStore& store)
{
    if (!stop_came_from_outside() || !store.has_unsaved_edits())
        return;
    std::string written;
    if (store.save_recovery(written) == SAVE_DONE)
        std::fprintf(stderr, "textedit: the texts not yet saved are in %s\n", written.c_str());
    else
        std::fprintf(stderr, "textedit: the texts not yet saved could not be written\n");
}

}

int run_main_menu(ExtraTextStore& store, const TextDictionaries& dictionaries)
{
    for (;;) {
        draw_main_menu(store);
        const int key = get_key();
        if (key == '0' || key == ESCAPE_KEY) {
            if (const LeftWith status = leave(store))
                return *status;
        } else if (key == CODING_VIEW_KEY) {
            show_coding_view(store);
        } else if (key != STOP_KEY) {
            choose_text(store, dictionaries, static_cast<std::int16_t>(key - '0'));
        }
        if (console_stopped()) {
            keep_unsaved_edits(store);
            return EXIT_SAVED; // the program ends with the stop's own status
        }
    }
}
