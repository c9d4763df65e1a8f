// The command line of the three programs, read with getopt_long from one table per program.
//
// getopt runs in its return-in-order mode ("-" before the short options): an argument that is no
// option comes back in its place instead of ending the options or being moved, so that a DOS switch
// such as "/CHECK" stays an operand and an option after it is still seen.
#include "options.h"

#include "platform.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <getopt.h>

namespace {

constexpr int HELP_ID = -1;
constexpr int VERSION_ID = -2;
// getopt_long gives back the `val` of a long option; one without a short name gets a value above
// every character.
constexpr int LONG_ONLY_BASE = 256;
constexpr int OPERAND = 1; // what getopt gives for an operand in return-in-order mode
constexpr std::size_t USAGE_COLUMN = 24;

constexpr OptionSpec HELP_OPTION
    = { "help", 'h', OptionArgument::none, nullptr, "show this help and end", HELP_ID };
constexpr OptionSpec VERSION_OPTION
    = { "version", 'V', OptionArgument::none, nullptr, "show the version and end", VERSION_ID };

// The program's options and the two that every program has, in the order of the usage.
std::vector<OptionSpec> all_options(const ProgramOptions& program)
{
    std::vector<OptionSpec> options(program.options, program.options + program.option_count);
    options.push_back(HELP_OPTION);
    options.push_back(VERSION_OPTION);
    return options;
}

int getopt_value(const OptionSpec& option, std::size_t index)
{
    return option.short_name != 0 ? option.short_name : LONG_ONLY_BASE + static_cast<int>(index);
}

std::string short_options(const std::vector<OptionSpec>& options)
{
    std::string text = "-";
    for (const OptionSpec& option : options) {
        if (option.short_name == 0)
            continue;
        assert(option.argument != OptionArgument::optional);
        text += option.short_name;
        if (option.argument == OptionArgument::required)
            text += ':';
    }
    return text;
}

std::vector<option> long_options(const std::vector<OptionSpec>& options)
{
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const OptionSpec& spec = options[i];
        const int has_argument = spec.argument == OptionArgument::none ? no_argument
            : spec.argument == OptionArgument::required                ? required_argument
                                                                       : optional_argument;
        table.push_back({ spec.name, has_argument, nullptr, getopt_value(spec, i) });
    }
    table.push_back({ nullptr, 0, nullptr, 0 });
    return table;
}

const OptionSpec* spec_of_value(const std::vector<OptionSpec>& options, int value)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (getopt_value(options[i], i) == value)
            return &options[i];
    return nullptr;
}

bool takes_next_as_value(const char* argument)
{
    return argument[0] != '-' || std::strcmp(argument, "-") == 0;
}

// getopt's own messages name the program by argv[0], so the copy that it reads carries the
// program's name there, not the path it was started by.
int read_arguments(
    const ProgramOptions& program, int argc, char* const* argv, CommandLine& command_line)
{
    const std::vector<OptionSpec> options = all_options(program);
    const std::string shorts = short_options(options);
    const std::vector<option> longs = long_options(options);
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    // A negative number ("-3") is an operand, not an option: getopt reads a stand-in for it.
    std::vector<std::string> stand_ins;
    stand_ins.reserve(static_cast<std::size_t>(argc));
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (argv[i][0] == '-' && std::isdigit(static_cast<unsigned char>(argv[i][1]))) {
            stand_ins.emplace_back("0");
            arguments[static_cast<std::size_t>(i)] = stand_ins.back().data();
        }
    const auto original = [&](const char* operand) {
        for (int i = 1; i < argc; ++i)
            if (arguments[static_cast<std::size_t>(i)] == operand)
                return static_cast<const char*>(argv[i]);
        return operand;
    };
    std::string name = program.program_name;
    arguments[0] = name.data();
    char* const runtime_name = name_program_for_getopt(name.data());
    optind = 0; // a fresh start of getopt, whatever read a command line before
    opterr = 1;
    bool misused = false;
    for (;;) {
        const int value
            = getopt_long(argc, arguments.data(), shorts.c_str(), longs.data(), nullptr);
        if (value == -1)
            break;
        if (value == OPERAND) {
            command_line.operands.push_back(original(optarg));
            continue;
        }
        const OptionSpec* spec = value == '?' ? nullptr : spec_of_value(options, value);
        if (spec == nullptr) {
            misused = true; // getopt has written what was wrong
            continue;
        }
        const char* argument = optarg;
        if (spec->argument == OptionArgument::optional && argument == nullptr && optind < argc
            && takes_next_as_value(arguments[optind]))
            argument = arguments[optind++];
        command_line.options.push_back({ spec->id, argument });
    }
    name_program_for_getopt(runtime_name);
    // What follows "--" is operands.
    for (int i = optind; i < argc; ++i)
        command_line.operands.push_back(argv[i]);
    return misused ? COMMAND_LINE_MISUSED : COMMAND_LINE_PARSED;
}

std::string option_heading(const OptionSpec& option)
{
    std::string heading = "  ";
    if (option.short_name != 0) {
        heading += '-';
        heading += option.short_name;
        heading += ", ";
    } else {
        heading += "    ";
    }
    heading += "--";
    heading += option.name;
    if (option.argument == OptionArgument::required)
        heading += std::string(" ") + option.argument_name;
    else if (option.argument == OptionArgument::optional)
        heading += std::string(" [") + option.argument_name + "]";
    return heading;
}

}

int parse_command_line(
    const ProgramOptions& program, int argc, char* const* argv, CommandLine& command_line)
{
    command_line = {};
    if (read_arguments(program, argc, argv, command_line) != COMMAND_LINE_PARSED) {
        std::fputs(usage_text(program).c_str(), stderr);
        return COMMAND_LINE_MISUSED;
    }
    if (option_given(command_line, HELP_ID)) {
        std::fputs(usage_text(program).c_str(), stdout);
        return COMMAND_LINE_ANSWERED;
    }
    if (option_given(command_line, VERSION_ID)) {
        std::printf("%s\n", version_line(program.program_name).c_str());
        return COMMAND_LINE_ANSWERED;
    }
    return COMMAND_LINE_PARSED;
}

void report_usage_error(const ProgramOptions& program, const char* message)
{
    std::fprintf(stderr, "%s: %s\n", program.program_name, message);
    std::fputs(usage_text(program).c_str(), stderr);
}

int command_line_exit_status(int parse_result)
{
    return parse_result == COMMAND_LINE_MISUSED ? EXIT_USAGE : 0;
}

bool option_given(const CommandLine& command_line, int id, const char** argument)
{
    bool given = false;
    for (const GivenOption& option : command_line.options) {
        if (option.id != id)
            continue;
        given = true;
        if (argument != nullptr)
            *argument = option.argument;
    }
    return given;
}

std::string operand_text(const CommandLine& command_line)
{
    std::string text;
    for (std::size_t i = 0; i < command_line.operands.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += command_line.operands[i];
    }
    return text;
}

std::string usage_text(const ProgramOptions& program)
{
    std::string text = "Usage: ";
    text += program.program_name;
    if (program.synopsis[0] != '\0')
        text += std::string(" ") + program.synopsis;
    text += "\n";
    text += program.summary;
    text += "\n\nOptions:\n";
    for (const OptionSpec& option : all_options(program)) {
        std::string line = option_heading(option);
        line.resize(std::max(line.size() + 2, USAGE_COLUMN), ' ');
        text += line + option.help + "\n";
    }
    return text;
}

std::string version_line(const char* program_name)
{
    return std::string(program_name) + " (hockey file tools) " HOCKEY_VERSION;
}
