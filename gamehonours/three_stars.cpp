// The whole dialogue of gamehonours, from the title screen to the end of the program.
#include "three_stars.h"

#include "console.h"
#include "dialogue.h"
#include "game_file.h"
#include "game_list.h"
#include "game_path.h"
#include "players.h"
#include "star_rating.h"
#include "star_screen.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_DONE = 0;

// What follows one game: a new file, the same file again, or the end (the user's N, a file
// without games, or a stop).
enum class NextStep { new_file, same_file, end };

void show_title_screen()
{
    clear_screen();
    show_cursor(false);
    set_text_position(5, 25);
    out_text(" ZOVA HOCKEY 3 STARS UTILITY");
    set_text_position(16, 30);
    out_text("    VERSION 2.5");
    wait_key();
}

// The path of the saved-game file, or nothing when the program has to stop.
std::optional<GamePath> ask_game_path()
{
    use_program_colors();
    clear_screen();
    set_text_position(5, 1);
    write_line("What is the directory of the saved");
    const std::string directory = prompt_answer("gamefile (e.g. c:\\zova\\hockey\\199293)");
    if (console_stopped())
        return std::nullopt;
    write_line(" ");
    write_line(" ");
    write_line("What is the saved gamefile");
    std::string file_name = prompt_answer("file name (return for default GAMEFILE.DAT)");
    if (console_stopped())
        return std::nullopt;
    if (file_name.empty())
        file_name = DEFAULT_FILE_NAME;
    return make_game_path(directory, file_name);
}

// The error screen, then new prompts; an interruption is the stop it is.
NextStep show_file_error(GameFileResult result)
{
    if (result == GameFileResult::interrupted) {
        stop_for_signal();
        return NextStep::end;
    }
    show_error_screen(
        result == GameFileResult::open_failed ? BAD_PATH_MESSAGE : DAMAGED_FILE_MESSAGE);
    return NextStep::new_file;
}

// Blanks the rows of the closing question's answer (a long one wraps below row 23), so that the
// question asked again starts on an empty field. The last cell stays: writing it would scroll the
// screen, and no answer is left there, since typing into it scrolls too.
void clear_answer_rows()
{
    set_text_position(23, 1);
    out_text(std::string(3 * SCREEN_COLUMNS - 1, ' '));
}

NextStep ask_closing_question()
{
    for (;;) {
        use_program_colors();
        clear_answer_rows();
        set_text_position(22, 2);
        write_line("DO YOU WISH TO DO ANOTHER GAME (Y/N) ");
        set_text_position(23, 2);
        const std::string answer
            = prompt_answer("OR (S) FOR ANOTHER GAME WITH THE SAME DIRECTORY AND FILE");
        if (console_stopped())
            return NextStep::end;
        if (answer == "Y" || answer == "y")
            return NextStep::new_file;
        if (answer == "S" || answer == "s")
            return NextStep::same_file;
        if (answer == "N" || answer == "n") {
            clear_screen();
            return NextStep::end;
        }
    }
}

// One pass from counting the file's games to the closing question; a failure of the file shows
// its error screen and asks for a new file.
NextStep do_one_game(const std::string& path, bool check_mode)
{
    std::int16_t count = 0;
    GameFileResult result = count_games(path, count);
    if (result != GameFileResult::ok)
        return show_file_error(result);
    if (count == 0) {
        write_line("No games found!");
        return NextStep::end;
    }
    GameList list;
    result = read_game_list(path, count, list);
    if (result != GameFileResult::ok)
        return show_file_error(result);
    const int number = choose_game(list);
    if (number == NO_GAME)
        return NextStep::end;
    SavedGameRecord record;
    result = read_saved_game(path, static_cast<std::int16_t>(number), record);
    if (result != GameFileResult::ok)
        return show_file_error(result);
    GamePlayers players = read_players(record, check_mode);
    if (console_stopped())
        return NextStep::end;
    rate_players(players);
    show_stars(select_stars(players));
    if (console_stopped())
        return NextStep::end;
    return ask_closing_question();
}

} // namespace

int run_three_stars(bool check_mode)
{
    use_program_colors();
    show_title_screen();
    if (console_stopped())
        return EXIT_DONE;
    std::optional<GamePath> path = ask_game_path();
    while (path) {
        const NextStep next = do_one_game(file_system_path(*path), check_mode);
        if (next == NextStep::end || console_stopped())
            break;
        if (next == NextStep::new_file)
            path = ask_game_path();
    }
    return EXIT_DONE;
}
