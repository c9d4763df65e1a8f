// gamehonours: lists the saved games of the hockey game, rates the players of the game the user
// picks and names its three stars.
#include "console.h"
#include "dialogue.h"
#include "three_stars.h"

int main(int argc, char** argv)
{
    start_console("gamehonours");
    return end_console(run_three_stars(check_switch_given(command_line_text(argc, argv))));
}
