// The command line read from a program's table of options.
#include "options.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int SWITCH = 1;
constexpr int OUTPUT = 2;
constexpr int INPUT = 3;

constexpr OptionSpec OPTIONS[] = {
    { "switch", 0, OptionArgument::none, nullptr, "a switch", SWITCH },
    { "output", 0, OptionArgument::optional, "FILE", "an output", OUTPUT },
    { "input", 'i', OptionArgument::required, "FILE", "an input", INPUT },
};

constexpr ProgramOptions PROGRAM
    = { "sample", "[OPTIONS]", "Does a sample thing.", OPTIONS, std::size(OPTIONS) };

struct Parsed {
    int result;
    std::string options; // "id=argument" or "id", blank-separated
    std::string operands; // joined by blanks
    std::string out;
    std::string error;
};

Parsed parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/some/where/sample");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    CommandLine command_line;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Parsed parsed;
    parsed.result = parse_command_line(
        PROGRAM, static_cast<int>(arguments.size()), argv.data(), command_line);
    parsed.out = testing::internal::GetCapturedStdout();
    parsed.error = testing::internal::GetCapturedStderr();
    for (const GivenOption& option : command_line.options) {
        if (!parsed.options.empty())
            parsed.options += ' ';
        parsed.options += std::to_string(option.id);
        if (option.argument != nullptr)
            parsed.options += std::string("=") + option.argument;
    }
    parsed.operands = operand_text(command_line);
    return parsed;
}

}

TEST(ParseCommandLine, KeepsOperandsInPlaceAndReadsOptionsAroundThem)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string options;
        std::string operands;
    };
    const Case cases[] = {
        { {}, "", "" }, { { "/CHECK" }, "", "/CHECK" },
        { { "  /check", "now" }, "", "  /check now" },
        { { "/CHECK", "--switch", "x" }, "1", "/CHECK x" }, { { "-" }, "", "-" },
        { { "--", "--switch", "-i" }, "", "--switch -i" }, { { "--output" }, "2", "" },
        { { "--output", "out.txt", "rest" }, "2=out.txt", "rest" },
        { { "--output=out.txt", "rest" }, "2=out.txt", "rest" }, { { "--output", "-" }, "2=-", "" },
        { { "--output", "--switch" }, "2 1", "" }, { { "--input", "in.txt" }, "3=in.txt", "" },
        { { "--input=-" }, "3=-", "" }, { { "-i", "in.txt", "--switch" }, "3=in.txt 1", "" },
        { { "-iin.txt" }, "3=in.txt", "" }, { { "-3", "x", "-12" }, "", "-3 x -12" },
        { { "--sw" }, "1", "" }, // an unambiguous abbreviation
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.arguments);
        EXPECT_EQ(parsed.result, COMMAND_LINE_PARSED) << parsed.error;
        EXPECT_EQ(parsed.options, c.options);
        EXPECT_EQ(parsed.operands, c.operands);
        EXPECT_EQ(parsed.out + parsed.error, "");
    }
}

TEST(ParseCommandLine, RefusesUnknownOptionsAndMissingArgumentsWithTheUsage)
{
    const std::vector<std::string> misuses[] = {
        { "--frobnicate" },
        { "-x" },
        { "--input" },
        { "-i" },
        { "--switch=on" },
        { "/CHECK", "--help", "--bogus" }, // a fault wins over --help
        { "--help", "-q" },
    };
    for (const std::vector<std::string>& arguments : misuses) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.result, COMMAND_LINE_MISUSED) << arguments[0];
        EXPECT_EQ(command_line_exit_status(parsed.result), EXIT_USAGE);
        EXPECT_EQ(parsed.out, "");
        // getopt's message names the program, not the path it was started by, then the usage.
        EXPECT_TRUE(parsed.error.starts_with("sample: ")) << parsed.error;
        EXPECT_NE(parsed.error.find("\n" + usage_text(PROGRAM)), std::string::npos) << parsed.error;
    }
}

TEST(ParseCommandLine, AnswersHelpAndVersionOnStandardOutput)
{
    for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--help" },
             { "-h" }, { "/CHECK", "--help" }, { "--version", "--help" } }) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.result, COMMAND_LINE_ANSWERED);
        EXPECT_EQ(command_line_exit_status(parsed.result), 0);
        EXPECT_EQ(parsed.out, usage_text(PROGRAM));
        EXPECT_EQ(parsed.error, "");
    }
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "--version" }, { "-V" }, { "x", "--version" } }) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.result, COMMAND_LINE_ANSWERED);
        EXPECT_EQ(parsed.out, "sample (hockey file tools) " + std::string(HOCKEY_VERSION) + "\n");
    }
}

TEST(UsageText, ListsEveryOptionWithItsArgument)
{
    EXPECT_EQ(usage_text(PROGRAM),
        "Usage: sample [OPTIONS]\n"
        "Does a sample thing.\n"
        "\n"
        "Options:\n"
        "      --switch          a switch\n"
        "      --output [FILE]   an output\n"
        "  -i, --input FILE      an input\n"
        "  -h, --help            show this help and end\n"
        "  -V, --version         show the version and end\n");
}
