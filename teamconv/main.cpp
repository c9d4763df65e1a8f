// teamconv: converts the game's version-2 team file TEAM.DAT into the version-3 team file
// TEAMV3.DAT of the current directory.
#include "console.h"
#include "converter.h"
#include "options.h"

#include <new>

namespace {

constexpr ProgramOptions PROGRAM = {
    "teamconv",
    "",
    "Converts TEAM.DAT of the current directory into TEAMV3.DAT.",
    nullptr,
    0,
};

int run_teamconv(int argc, char** argv)
{
    CommandLine command_line;
    const CommandLineResult parsed = parse_command_line(PROGRAM, argc, argv, command_line);
    if (parsed != CommandLineResult::parsed)
        return command_line_exit_status(parsed);
    if (const int refused = start_console("teamconv"); refused != 0)
        return refused;
    return end_console(run_converter());
}

}

int main(int argc, char** argv)
{
    try {
        return run_teamconv(argc, argv);
    } catch (const std::bad_alloc&) {
        return end_for_lack_of_memory(PROGRAM.program_name);
    }
}
