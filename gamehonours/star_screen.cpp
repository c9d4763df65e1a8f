// Revealing the three stars.
#include "star_screen.h"

#include "console.h"
#include "dialogue.h"

namespace {

constexpr int STAR_COLOR = 12; // light red
constexpr int FIRST_STAR_COLOR = 14; // yellow
constexpr int HEADING_COLUMN = 30;
constexpr int STAR_COLUMN = 28;
constexpr std::size_t TEAM_CODE_LENGTH = 3;
constexpr int PAUSE_SECONDS = 2;

void show_star(int heading_row, const char* heading, const Star& star, int color)
{
    // Puts the colours back before the heading, since the star shown before left its own text
    // colour set.
    use_program_colors();
    set_text_position(heading_row, HEADING_COLUMN);
    out_text(heading);
    // The heading stays on the screen even when nobody took the place.
    if (!star.taken)
        return;
    const StarText text = star_text(star);
    set_text_color(color);
    set_text_position(heading_row + 1, STAR_COLUMN);
    out_text("(");
    out_text(text.team);
    out_text(")  ");
    out_text(text.name);
}

} // namespace

StarText star_text(const Star& star)
{
    const std::string joined = star.display_name + star.team_code;
    if (joined.size() < TEAM_CODE_LENGTH)
        return StarText { joined, "" };
    // Splits by length alone, so a two-letter code takes a letter of the name: "LANE" and "XY"
    // show as team "EXY", name "LAN". The check above keeps this unsigned subtraction from
    // wrapping.
    const std::size_t split = joined.size() - TEAM_CODE_LENGTH;
    return StarText { joined.substr(split), joined.substr(0, split) };
}

void show_stars(const Stars& stars)
{
    use_program_colors();
    clear_screen();
    // Rows 12, 9 and 6 reveal the stars from the bottom upwards.
    show_star(12, "THE THIRD STAR IS:", stars[2], STAR_COLOR);
    pause_seconds(PAUSE_SECONDS);
    if (console_stopped())
        return;
    show_star(9, "THE SECOND STAR IS:", stars[1], STAR_COLOR);
    pause_seconds(PAUSE_SECONDS);
    if (console_stopped())
        return;
    show_star(6, "THE FIRST STAR IS:", stars[0], FIRST_STAR_COLOR);
}
