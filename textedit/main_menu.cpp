// The main menu: the three groups of texts, the way out, and behind ~ the coding view that shows a
// user's text as the game would store it.
#include "main_menu.h"

#include "ascii_case.h"
#include "chooser.h"
#include "console.h"
#include "exit_status.h"
#include "extra_text_store.h"
#include "files.h"
#include "league_settings.h"
#include "recovery_files.h"
#include "screen_helpers.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int CODING_VIEW_KEY = '~';
constexpr const char* UNREADABLE_NOTICE = "XTRATEXT.DAT cannot be read; it will not be replaced.";
constexpr const char* IN_USE_NOTICE
    = "XTRATEXT.DAT is in use by another program; it will not be replaced.";
constexpr int NOTICE_ROW = 20;
constexpr int MESSAGE_ROW = 18;
constexpr const char* PRESS_A_KEY = " Press a key.";
// A folder in a line about recovery files, cut from its start beyond this.
constexpr std::size_t RECOVERY_FOLDER_ROOM = 30;
// The shortest that a folder is cut to for the screen, whatever else the line holds.
constexpr std::size_t SHORTEST_FOLDER = 12;

void write_at(int row, int column, const std::string& text)
{
    set_text_position(row, column);
    out_text(text);
}

void write_centred(int row, const std::string& text)
{
    const std::size_t columns = SCREEN_COLUMNS;
    write_at(
        row, text.size() < columns ? static_cast<int>((columns - text.size()) / 2) + 1 : 1, text);
}

// A message starts with a capital letter on the screen.
std::string sentence(std::string text)
{
    if (!text.empty())
        text[0] = fold_to_upper(text[0]);
    return text;
}

// Rows broken at blanks to fit the screen's width. A row of the whole width would move the
// cursor to the next row by itself.
std::vector<std::string> wrapped_lines(const std::string& text)
{
    const std::size_t width = SCREEN_COLUMNS - 1;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (text.size() - start > width) {
        std::size_t blank = text.rfind(' ', start + width);
        if (blank == std::string::npos || blank <= start)
            blank = start + width;
        lines.push_back(text.substr(start, blank - start));
        start = text[blank] == ' ' ? blank + 1 : blank;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Below the menu, from row 18 to the bottom: each paragraph on rows of its own, and nothing left
// of what those rows showed before. The cursor stays behind the last character.
void show_below_menu(const std::vector<std::string>& paragraphs)
{
    for (int row = MESSAGE_ROW; row <= SCREEN_ROWS; ++row)
        write_at(row, 1, std::string(SCREEN_COLUMNS - 1, ' '));
    int row = MESSAGE_ROW;
    for (const std::string& paragraph : paragraphs)
        for (const std::string& line : wrapped_lines(paragraph))
            if (row <= SCREEN_ROWS)
                write_at(row++, 1, line);
}

// The store's problem in at most `width` characters where the folder can be cut that far.
std::string fitted_problem(ExtraTextStore& store, SaveResult result, std::size_t width)
{
    const std::string whole = store_problem(store, result, std::string::npos);
    if (whole.size() <= width)
        return sentence(whole);
    const std::size_t others = whole.size() - current_folder().size();
    const std::size_t room = others + SHORTEST_FOLDER < width ? width - others : SHORTEST_FOLDER;
    return sentence(store_problem(store, result, room));
}

// How far leaving has come: a failure lets the next 0 or Escape go further, so that the user is
// never kept in the menu by a folder that cannot be written.
enum class LeaveStage {
    first,
    save_failed, // the save is tried again, and when it fails the texts go to a recovery file
    recovery_failed, // both are tried again, and when they fail the program ends all the same
};

// What the next 0 or Escape does, once leaving has failed.
std::string leave_notice(const ExtraTextStore& store, LeaveStage stage)
{
    if (!store.has_unsaved_edits())
        return "Not saved, but nothing was changed: the next 0 or Escape leaves.";
    if (stage == LeaveStage::save_failed)
        return "Not saved. The next 0 or Escape leaves with your texts kept in a recovery file.";
    return "No recovery file could be written: the next 0 or Escape loses your edits.";
}

std::string backup_notice(ExtraTextStore& store)
{
    const std::string backup = store.next_backup();
    const std::string stem = std::filesystem::path(store.file()).stem().string();
    if (backup.empty())
        return store.file() + " is damaged, and " + stem + BACKUP_EXTENSIONS[0] + " to " + stem
            + BACKUP_EXTENSIONS[std::size(BACKUP_EXTENSIONS) - 1] + " are all taken.";
    return store.file() + " is damaged; leaving keeps it whole as " + backup + ".";
}

// Below the menu: why XTRATEXT.DAT cannot be read, what the save does with a damaged one, and what
// leaving does after a failure.
void draw_notices(ExtraTextStore& store, LeaveStage stage)
{
    int row = NOTICE_ROW;
    if (store.unreadable() && store.failure().fault == FileFault::in_use) {
        write_centred(row++, IN_USE_NOTICE);
    } else if (store.unreadable()) {
        write_centred(row++, UNREADABLE_NOTICE);
        write_centred(row++, fitted_problem(store, SaveResult::refused, SCREEN_COLUMNS - 1) + ".");
    }
    if (const std::string& found = start_recovery_notice(store); !found.empty())
        write_centred(row++, found);
    if (store.backup_due())
        write_centred(row++, backup_notice(store));
    if (stage != LeaveStage::first)
        write_centred(row, leave_notice(store, stage));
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

void draw_main_menu(ExtraTextStore& store, LeaveStage stage)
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
    draw_notices(store, stage);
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

// The menu's last screen says which backup the save kept.
void announce_backup(ExtraTextStore& store)
{
    if (store.backup().empty())
        return;
    write_at(NOTICE_ROW, 1, std::string(SCREEN_COLUMNS - 1, ' '));
    write_centred(
        NOTICE_ROW, "The damaged " + store.file() + " is kept as " + store.backup() + ".");
}

// The texts not saved go to a recovery file, and the program ends; when none can be written the
// menu comes back once, to say so, and the next time the program ends without them. `not_saved`
// says why XTRATEXT.DAT does not hold them ("" when the notices say it).
LeftWith leave_with_recovery(
    ExtraTextStore& store, LeaveStage& stage, std::vector<std::string> not_saved)
{
    if (!store.has_unsaved_edits()) {
        if (!not_saved.empty()) {
            not_saved.push_back("No text was changed, so none is lost.");
            show_below_menu(not_saved);
        }
        return EXIT_NOT_SAVED;
    }
    std::string written;
    if (store.save_recovery(written) == SaveResult::done) {
        not_saved.push_back("Your texts are in " + written + ".");
        const bool quoted = written.find(' ') != std::string::npos;
        not_saved.push_back(
            "To take them back: textedit --import " + (quoted ? "\"" + written + "\"" : written));
        show_below_menu(not_saved);
        return EXIT_NOT_SAVED;
    }
    const std::string why = sentence(recovery_problem(store, RECOVERY_FOLDER_ROOM)) + ".";
    if (stage == LeaveStage::recovery_failed) {
        not_saved.push_back(why);
        not_saved.push_back("Your edits of this run are lost.");
        show_below_menu(not_saved);
        return EXIT_NOT_SAVED;
    }
    not_saved.push_back(why + PRESS_A_KEY);
    show_below_menu(not_saved);
    wait_key();
    stage = LeaveStage::recovery_failed;
    return std::nullopt;
}

LeftWith leave(ExtraTextStore& store, LeaveStage& stage)
{
    if (store.unreadable())
        return leave_with_recovery(store, stage, {});
    SaveResult result = store.save();
    if (result == SaveResult::changed_elsewhere) {
        if (!confirm_overwrite())
            return std::nullopt;
        result = store.save(true);
    }
    // The menu's loop then keeps the edits as for any other stop.
    if (result == SaveResult::interrupted) {
        stop_for_signal();
        return std::nullopt;
    }
    if (result == SaveResult::done) {
        announce_backup(store);
        return EXIT_DONE;
    }
    if (stage != LeaveStage::first)
        return leave_with_recovery(
            store, stage, { fitted_problem(store, result, SCREEN_COLUMNS - 2) + "." });
    const std::size_t width = 2 * SCREEN_COLUMNS - std::string_view(PRESS_A_KEY).size() - 2;
    show_below_menu({ fitted_problem(store, result, width) + "." + PRESS_A_KEY });
    wait_key();
    stage = LeaveStage::save_failed;
    return std::nullopt;
}

// A lost terminal or a request to end from outside must not lose the edits of the run; Ctrl-C
// and the end of stream-mode input are the user's own way out and write nothing.
void keep_unsaved_edits(ExtraTextStore& store)
{
    if (!stop_came_from_outside() || !store.has_unsaved_edits())
        return;
    std::string written;
    if (store.save_recovery(written) == SaveResult::done)
        std::fprintf(stderr, "textedit: the texts not yet saved are in %s\n", written.c_str());
    else
        std::fprintf(stderr, "textedit: the texts not yet saved are lost: %s\n",
            recovery_problem(store, std::string::npos).c_str());
}

}

int run_main_menu(ExtraTextStore& store, const TextDictionaries& dictionaries)
{
    LeaveStage stage = LeaveStage::first;
    for (;;) {
        draw_main_menu(store, stage);
        const int key = get_key();
        if (key == '0' || key == ESCAPE_KEY) {
            if (const LeftWith status = leave(store, stage))
                return *status;
        } else if (key == CODING_VIEW_KEY) {
            show_coding_view(store);
        } else if (key != STOP_KEY) {
            choose_text(store, dictionaries, static_cast<std::int16_t>(key - '0'));
        }
        if (console_stopped()) {
            keep_unsaved_edits(store);
            return EXIT_DONE; // the program ends with the stop's own status
        }
    }
}
