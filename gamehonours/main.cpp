// gamehonours: lists the saved games of the hockey game, rates the players of the game the user
// picks and names its three stars.
#include "console.h"
#include "dialogue.h"
#include "options.h"
#include "three_stars.h"

#include <iterator>

namespace {

constexpr int CHECK_OPTION = 1;

constexpr OptionSpec OPTIONS[] = {
    { "check", 0, OptionArgument::none, nullptr, "show every player's data first, as /CHECK does",
        CHECK_OPTION },
};

constexpr ProgramOptions PROGRAM = {
    "gamehonours",
    "[--check | /CHECK]",
    "Rates the players of a saved game and names its three stars.",
    OPTIONS,
    std::size(OPTIONS),
};

}

int main(int argc, char** argv)
{
    CommandLine command_line;
    const int parsed = parse_command_line(PROGRAM, argc, argv, command_line);
    if (parsed != COMMAND_LINE_PARSED)
        return command_line_exit_status(parsed);
    // The DOS switch is read from the arguments that are no options, as DOS read its command line.
    const bool check_mode = option_given(command_line, CHECK_OPTION)
        || check_switch_given(operand_text(command_line));
    start_console("gamehonours");
    return end_console(run_three_stars(check_mode));
}
