// gamehonours: lists the saved games of the hockey game, rates the players of the game the user
// picks and names its three stars; or, with an option, prints for a script a file's games, stars,
// ratings or the players of its whole season.
#include "console.h"
#include "dialogue.h"
#include "glyphs.h"
#include "options.h"
#include "reports.h"
#include "three_stars.h"

#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

// These ids tie an entry of OPTIONS to the code that asks for it, so they must differ from each
// other; their order carries no meaning.
constexpr int CHECK_OPTION = 1;
constexpr int LIST_OPTION = 2;
constexpr int STARS_OPTION = 3;
constexpr int RATINGS_OPTION = 4;
constexpr int FORMAT_OPTION = 5;
constexpr int SEASON_OPTION = 6;
constexpr int TEAM_OPTION = 7;

// An option that prints a report must also be listed in is_report_option and handled in
// run_report; an entry here alone only makes it parse.
constexpr OptionSpec OPTIONS[] = {
    { "check", 0, OptionArgument::none, nullptr, "show every player's data first, as /CHECK does",
        CHECK_OPTION },
    { "list", 0, OptionArgument::required, "FILE",
        "print every game of FILE: number, visitors, home, description", LIST_OPTION },
    { "stars", 0, OptionArgument::required, "FILE",
        "print the three stars of each GAME named, or of every game of FILE", STARS_OPTION },
    { "ratings", 0, OptionArgument::required, "FILE",
        "print every rated player of each GAME named, or of every game", RATINGS_OPTION },
    { "season", 0, OptionArgument::required, "FILE",
        "print every player of the season: stars, ratings, sums", SEASON_OPTION },
    { "team", 0, OptionArgument::required, "CODE",
        "keep only the players of team CODE (not with --list)", TEAM_OPTION },
    { "format", 0, OptionArgument::required, "FORMAT",
        "text (aligned columns, the default), csv, json or html (a web page)", FORMAT_OPTION },
};

constexpr ProgramOptions PROGRAM = {
    "gamehonours",
    "[--check | /CHECK]\n"
    "   or: gamehonours --list FILE [--format text|csv|json|html]\n"
    "   or: gamehonours --stars FILE [GAME...] | --ratings FILE [GAME...] | --season FILE\n"
    "                   [--team CODE] [--format text|csv|json|html]",
    "Rates the players of a saved game and names its three stars. Without --list, --stars,\n"
    "--ratings or --season it runs the dialogue. FILE may be a folder: its GAMEFILE.DAT.",
    OPTIONS,
    std::size(OPTIONS),
};

// Returns the exit status so that a check can report its message and leave run_report in one
// statement.
int usage_error(const std::string& message)
{
    report_usage_error(PROGRAM, message.c_str());
    return EXIT_USAGE;
}

// The one test for what counts as a report: run_report counts reports with it, and report_asked
// uses it to choose between a report and the dialogue.
bool is_report_option(int id)
{
    return id == LIST_OPTION || id == STARS_OPTION || id == RATINGS_OPTION || id == SEASON_OPTION;
}

// One of --list, --stars, --ratings and --season, with its GAME operands, the team and the
// format.
int run_report(const CommandLine& command_line)
{
    int report = 0;
    std::string file;
    int reports_given = 0;
    for (const GivenOption& option : command_line.options) {
        if (!is_report_option(option.id))
            continue;
        report = option.id;
        // Dereferenced without a test because the four report options are declared with a required
        // argument.
        file = *option.argument;
        ++reports_given;
    }
    // Occurrences are counted, not kinds: --stars A --stars B makes 2 and is refused, as is --team
    // or --format alone, which makes 0. Past this point `report` and `file` come from the same
    // single option.
    if (reports_given != 1)
        return usage_error("give one of --list, --stars, --ratings and --season, once");
    if (option_given(command_line, CHECK_OPTION))
        return usage_error("--check goes with the dialogue, not with a report");
    const char* team = nullptr;
    // option_given stands first because it also fills `team`, which the checks below need for the
    // other reports; with the operands swapped, `team` would stay null for those and the filter
    // would be lost.
    if (option_given(command_line, TEAM_OPTION, &team) && report == LIST_OPTION)
        return usage_error("--team goes with --stars, --ratings and --season, not with --list");
    // The file's team codes are code page 437: the code typed is compared in that form.
    std::string team_code;
    // Without --team the pointer is null and team_code stays empty, which is how the reports are
    // told that no team was named. An empty code typed by the user is therefore refused, not
    // passed on as if the option were absent.
    if (team != nullptr && (*team == '\0' || !cp437_of_utf8(team, team_code)))
        return usage_error(
            std::string("a team CODE is a code the game can hold, not \"") + team + "\"");
    ReportFormat format = ReportFormat::text;
    const char* format_name = nullptr;
    // Without --format the parser is not called and the format stays text; `format_name` is used
    // in the message only after option_given has filled it.
    if (option_given(command_line, FORMAT_OPTION, &format_name)
        && !parse_report_format(format_name, format))
        return usage_error(
            std::string("unknown format \"") + format_name + "\": give text, csv, json or html");
    std::vector<std::string> games;
    for (const std::string& operand : command_line.operands) {
        int number = 0;
        // Only the form is checked here: the operand goes on as typed, and whether the file has a
        // game of that number is not known at this point.
        if (!parse_whole_number(operand, number))
            return usage_error(std::string("a GAME is a game number, not \"") + operand + "\"");
        games.push_back(operand);
    }
    // The operands were parsed before this, so a malformed GAME is reported as such even with
    // --list, and a well-formed one is refused here.
    if (report == LIST_OPTION) {
        if (!games.empty())
            return usage_error("--list takes no GAME");
        return static_cast<int>(report_games(file, format));
    }
    if (report == STARS_OPTION)
        return static_cast<int>(report_stars(file, games, format, team_code));
    if (report == RATINGS_OPTION)
        return static_cast<int>(report_ratings(file, games, format, team_code));
    // Only --season can be left: exactly one report was given and the other three have returned.
    if (!games.empty())
        return usage_error("--season takes no GAME");
    return static_cast<int>(report_season(file, format, team_code));
}

// --format and --team count too, though they are no reports. Given alone they lead to run_report,
// which answers with a usage error, where the dialogue would silently ignore them.
bool report_asked(const CommandLine& command_line)
{
    for (const GivenOption& option : command_line.options) {
        if (is_report_option(option.id) || option.id == FORMAT_OPTION || option.id == TEAM_OPTION)
            return true;
    }
    return false;
}

int run_gamehonours(int argc, char** argv)
{
    CommandLine command_line;
    const CommandLineResult parsed = parse_command_line(PROGRAM, argc, argv, command_line);
    // Any result but `parsed` ends the program here, before a console is started, with the status
    // that belongs to that result.
    if (parsed != CommandLineResult::parsed)
        return command_line_exit_status(parsed);
    // The reports are for scripts: they start no console and leave no last screen.
    if (report_asked(command_line))
        return exit_status_after(run_report(command_line));
    // The DOS switch is read from the arguments that are no options, as DOS read its command line.
    const bool check_mode = option_given(command_line, CHECK_OPTION)
        || check_switch_given(operand_text(command_line));
    // A status other than 0 means that the console did not start; it becomes the exit status, and
    // end_console is not called.
    if (const int refused = start_console("gamehonours"); refused != 0)
        return refused;
    // The dialogue runs to its end first, as the argument of end_console, which then turns its
    // result into the exit status.
    return end_console(run_three_stars(check_mode));
}

} // namespace

int main(int argc, char** argv)
{
    // Lack of memory in a report or in the dialogue ends up here. The name comes from the constant
    // PROGRAM, so getting it needs no allocation.
    try {
        return run_gamehonours(argc, argv);
    } catch (const std::bad_alloc&) {
        return end_for_lack_of_memory(PROGRAM.program_name);
    }
}
