// The game list screen: seven games to a page, three lines each.
#include "game_list.h"

#include "console.h"
#include "dialogue.h"

#include <algorithm>
#include <cassert>

namespace {

// Column where the team names of an entry begin, so that they line up below each other whatever
// the width of the game number.
constexpr int TEAMS_COLUMN = 6;
constexpr int DESCRIPTION_COLUMN = 7;

void show_game(int number, const GameListEntry& game)
{
    out_text(signed_number_text(number));
    const TextPosition at = get_text_position();
    // A number whose text already runs past the teams' column gets a line to itself, since moving
    // the cursor back would write the teams over its last digits.
    if (at.column > TEAMS_COLUMN)
        write_line("");
    // The row is asked for again, not taken from `at`, because the line break above may have moved
    // the cursor down.
    set_text_position(get_text_position().row, TEAMS_COLUMN);
    out_text(game.second_team_1.text());
    out_text(" ");
    out_text(game.second_team_2.text());
    out_text("  AT  ");
    out_text(game.first_team_1.text());
    out_text(" ");
    write_line(game.first_team_2.text());
    set_text_position(get_text_position().row, DESCRIPTION_COLUMN);
    out_text("Description: ");
    write_line(game.description.text());
    write_line(" ");
}

void show_page(const GameList& list, int page)
{
    use_program_colors();
    clear_screen();
    write_line("                    CHOOSE A GAME FOR 3 STARS CALCULATION");
    write_line(" ");
    const int count = static_cast<int>(list.size());
    // The last page may be short: with 10 games, page 2 runs from 8 to min(14, 10) = 10. Numbers
    // count from 1 over the whole list, hence the - 1 for the index.
    const int last = std::min(page * GAMES_PER_PAGE, count);
    for (int number = page * GAMES_PER_PAGE - GAMES_PER_PAGE + 1; number <= last; ++number)
        show_game(number, list[static_cast<std::size_t>(number - 1)]);
    write_line(" ");
}

} // namespace

int choose_game(const GameList& list)
{
    assert(!list.empty());
    const int count = static_cast<int>(list.size());
    // Rounds up, so a part-filled page counts: 15 games give (15 + 6) / 7 = 3 pages.
    const int pages = (count + GAMES_PER_PAGE - 1) / GAMES_PER_PAGE;
    int page = 1;
    for (;;) {
        show_page(list, page);
        const bool last_page = page == pages;
        const std::string answer
            = prompt_answer(last_page ? "     WHICH GAME" : "     WHICH GAME OR ZERO (0) FOR MORE");
        // Checked before the answer is parsed, so that a stop is not taken for bad input and
        // answered with the error screen.
        if (console_stopped())
            return NO_GAME;
        int number = 0;
        if (!parse_whole_number(answer, number)) {
            show_error_screen(NOT_NUMERIC_MESSAGE);
            if (console_stopped())
                return NO_GAME;
            continue;
        }
        if (number >= 1 && number <= count)
            return number;
        // Zero moves on only while a page follows. Zero on the last page, or a number outside the
        // list such as -1, leads back to page 1.
        page = number == 0 && !last_page ? page + 1 : 1;
    }
}
