// The command line of the three programs: their own options from a table, --help and --version
// for all of them, and the arguments that are no options, left in their order for the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The exit status of a command line that the program cannot take.
constexpr int EXIT_USAGE = 64;

enum class OptionArgument {
    none,
    required, // --name=VALUE or --name VALUE
    // --name=VALUE, or the next argument when it is no option ("-" counts as a value); long
    // options only.
    optional,
};

struct OptionSpec {
    const char* name; // the long name, without "--"
    char short_name; // 0 for none
    OptionArgument argument;
    const char* argument_name; // for the usage, e.g. "FILE"
    const char* help; // one line for the usage
    int id; // what the program gets back; above 0
};

struct ProgramOptions {
    const char* program_name;
    const char* synopsis; // what follows the name on the usage line
    const char* summary; // a sentence or two under it
    const OptionSpec* options;
    std::size_t option_count;
};

struct GivenOption {
    int id;
    std::optional<std::string> argument; // none when none was given
};

// The arguments as they were typed, each option's argument and every operand byte for byte.
struct CommandLine {
    std::vector<GivenOption> options; // in the order given
    std::vector<std::string> operands; // the arguments that are no options, in their order
};

// Results of parse_command_line.
enum class [[nodiscard]] CommandLineResult {
    parsed = 0, // run the program with it
    answered = 1, // --help or --version was written on standard output
    misused = 2, // the problem was written on standard error
    unwritten = 3, // --help or --version could not be written
};

// Reads the arguments after the program's name (on Windows from the system's UTF-16 command
// line, as UTF-8). An argument that begins with '-' and is more than "-" is an option ("--" ends
// them), unless a digit follows the dash: "-3" is an operand. Every other argument is an operand,
// wherever it stands. A misuse is told in two lines on standard error, "PROGRAM: PROBLEM" and
// where to find help.
CommandLineResult parse_command_line(
    const ProgramOptions& program, int argc, char* const* argv, CommandLine& command_line);
// The same two lines, for a command line that the table allows but the program cannot take.
void report_usage_error(const ProgramOptions& program, const char* message);
// The exit status of a command line that was answered, misused or not written: 0, EXIT_USAGE, 1.
int command_line_exit_status(CommandLineResult parse_result);

// True when the option was given; `argument` gets the argument of its last use (nullptr for none),
// valid while the command line is.
bool option_given(const CommandLine& command_line, int id, const char** argument = nullptr);
// The operands joined by single blanks.
std::string operand_text(const CommandLine& command_line);

// The usage, the first part of what --help writes; the help then names the manual.
std::string usage_text(const ProgramOptions& program);
// The first line that --version writes, e.g. "textedit (hockey file tools) 1.0"; the copyright
// and the licence follow it.
std::string version_line(const char* program_name);
