// The command line of the three programs, read with getopt_long from one table per program.
//
// getopt runs in its return-in-order mode ("-" before the short options): an argument that is no
// option comes back in its place instead of ending the options or being moved, so that a DOS switch
// such as "/CHECK" stays an operand and an option after it is still seen.
#include "options.h"

#include "platform.h"
#include "system_error.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <optional>
#include <string_view>

namespace {

constexpr int HELP_ID = -1;
constexpr int VERSION_ID = -2;
// getopt_long gives back the `val` of a long option; one without a short name gets a value above
// every character.
constexpr int LONG_ONLY_BASE = 256;
constexpr int OPERAND = 1; // what getopt gives for an operand in return-in-order mode
constexpr std::size_t USAGE_COLUMN = 24;
constexpr const char* COPYRIGHT_LINES
    = "Copyright (c) 2026 the hockey file tools developers.\n"
      "MIT License: you may use, change and share the programs; they come with no warranty.\n";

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
    // ':' after the '-': a missing argument comes back as ':', not as an unknown option.
    std::string text = "-:";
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

bool is_negative_number(const std::string& argument)
{
    return argument.size() > 1 && argument[0] == '-'
        && std::isdigit(static_cast<unsigned char>(argument[1]));
}

// The arguments as getopt reads them, beside the arguments as typed. getopt takes "-3" for an
// option, so it reads a stand-in ("0") in its place; whatever getopt gives back is then taken from
// the typed argument at the same place, never from the stand-in.
struct ArgumentView {
    std::vector<std::string> typed; // argument 0 is the program's name
    std::vector<std::string> read;
    std::vector<char*> pointers;

    ArgumentView(const char* program_name, std::vector<std::string> arguments)
    {
        typed.emplace_back(program_name);
        typed.insert(typed.end(), arguments.begin(), arguments.end());
        read = typed;
        for (std::size_t i = 1; i < read.size(); ++i)
            if (is_negative_number(read[i]))
                read[i] = "0";
        for (std::string& argument : read)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
    }

    int count() const { return static_cast<int>(typed.size()); }

    // The typed text that a pointer into what getopt read stands for: a whole argument, or its
    // tail after "--name=" or "-x".
    std::string typed_text(const char* pointer) const
    {
        for (std::size_t i = 1; i < read.size(); ++i) {
            const char* begin = read[i].data();
            if (pointer >= begin && pointer <= begin + read[i].size())
                return typed[i].substr(static_cast<std::size_t>(pointer - begin));
        }
        return pointer;
    }
};

std::string quoted_option(const std::string& text) { return "'" + text + "'"; }

// What was wrong with a long option ("--name" or "--name=value"), worked out from the table, so
// that the words are the same whatever C library's getopt read it.
std::string long_option_problem(const std::vector<OptionSpec>& options, const std::string& word)
{
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
    std::vector<const OptionSpec*> matches;
    for (const OptionSpec& option : options) {
        if (name == option.name) {
            matches.assign(1, &option);
            break;
        }
        if (!name.empty() && std::string_view(option.name).starts_with(name))
            matches.push_back(&option);
    }
    if (matches.empty())
        return "unknown option " + quoted_option("--" + name);
    if (matches.size() > 1) {
        std::string problem = "ambiguous option " + quoted_option("--" + name) + ": could be";
        for (std::size_t i = 0; i < matches.size(); ++i)
            problem += std::string(i == 0                ? " --"
                               : i + 1 == matches.size() ? " or --"
                                                         : ", --")
                + matches[i]->name;
        return problem;
    }
    const std::string full = quoted_option(std::string("--") + matches.front()->name);
    if (equals != std::string::npos && matches.front()->argument == OptionArgument::none)
        return "option " + full + " takes no argument";
    return "option " + full + " needs an argument";
}

std::string short_option_problem(const std::vector<OptionSpec>& options, int character)
{
    const std::string shown = quoted_option(std::string("-") + static_cast<char>(character));
    for (const OptionSpec& option : options)
        if (option.short_name != 0 && option.short_name == character)
            return "option " + shown + " needs an argument";
    return "unknown option " + shown;
}

// getopt runs with its own messages off; the problem with the argument at `index` (where getopt
// stood before the call that failed) is told in the programs' words.
std::string argument_problem(
    const std::vector<OptionSpec>& options, const ArgumentView& view, int index, int character)
{
    const std::string& word = view.typed[static_cast<std::size_t>(index)];
    if (word.starts_with("--"))
        return long_option_problem(options, word);
    // A byte beyond ASCII is part of a character: the word is told whole, as UTF-8 it is.
    if (character < 0 || character >= 0x80)
        return "unknown option " + quoted_option(word);
    return short_option_problem(options, character);
}

void report_misuse(const char* program_name, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program_name,
        problem.c_str(), program_name);
}

// Reads the options and operands; false, with the first problem told, for a misuse.
bool read_arguments(
    const ProgramOptions& program, int argc, char* const* argv, CommandLine& command_line)
{
    const std::vector<OptionSpec> options = all_options(program);
    const std::string shorts = short_options(options);
    const std::vector<option> longs = long_options(options);
    ArgumentView view(program.program_name, program_arguments(argc, argv));
    optind = 0; // a fresh start of getopt, whatever read a command line before
    opterr = 0;
    std::optional<std::string> problem;
    for (;;) {
        const int index = optind == 0 ? 1 : optind;
        const int value = getopt_long(
            view.count(), view.pointers.data(), shorts.c_str(), longs.data(), nullptr);
        if (value == -1)
            break;
        if (value == OPERAND) {
            command_line.operands.push_back(view.typed_text(optarg));
            continue;
        }
        const OptionSpec* spec
            = value == '?' || value == ':' ? nullptr : spec_of_value(options, value);
        if (spec == nullptr) {
            if (!problem)
                problem = argument_problem(options, view, index, optopt);
            continue;
        }
        std::optional<std::string> argument;
        if (optarg != nullptr)
            argument = view.typed_text(optarg);
        else if (spec->argument == OptionArgument::optional && optind < view.count()
            && takes_next_as_value(view.pointers[static_cast<std::size_t>(optind)]))
            argument = view.typed[static_cast<std::size_t>(optind++)];
        command_line.options.push_back({ spec->id, argument });
    }
    // What follows "--" is operands.
    for (int i = optind; i < view.count(); ++i)
        command_line.operands.push_back(view.typed[static_cast<std::size_t>(i)]);
    if (problem)
        report_misuse(program.program_name, *problem);
    return !problem;
}

// Writes an answer on standard output; false, with the reason on standard error, when it could
// not be written whole (a full disk, a closed pipe).
bool write_answer(const ProgramOptions& program, const std::string& text, const char* what)
{
    const bool written
        = write_standard_text(stdout, text) && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written)
        std::fprintf(stderr, "%s: cannot write the %s: %s\n", program.program_name, what,
            last_system_error_text().c_str());
    return written;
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

CommandLineResult parse_command_line(
    const ProgramOptions& program, int argc, char* const* argv, CommandLine& command_line)
{
    command_line = {};
    if (!read_arguments(program, argc, argv, command_line))
        return CommandLineResult::misused;
    std::string answer;
    const char* what = nullptr;
    if (option_given(command_line, HELP_ID)) {
        answer = usage_text(program) + "\n" + manual_reference(program.program_name) + "\n";
        what = "help";
    } else if (option_given(command_line, VERSION_ID)) {
        answer = version_line(program.program_name) + "\n" + COPYRIGHT_LINES;
        what = "version";
    } else {
        return CommandLineResult::parsed;
    }
    return write_answer(program, answer, what) ? CommandLineResult::answered
                                               : CommandLineResult::unwritten;
}

void report_usage_error(const ProgramOptions& program, const char* message)
{
    report_misuse(program.program_name, message);
}

int command_line_exit_status(CommandLineResult parse_result)
{
    switch (parse_result) {
    case CommandLineResult::misused:
        return EXIT_USAGE;
    case CommandLineResult::unwritten:
        return 1;
    default:
        return 0;
    }
}

bool option_given(const CommandLine& command_line, int id, const char** argument)
{
    bool given = false;
    for (const GivenOption& option : command_line.options) {
        if (option.id != id)
            continue;
        given = true;
        if (argument != nullptr)
            *argument = option.argument ? option.argument->c_str() : nullptr;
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
