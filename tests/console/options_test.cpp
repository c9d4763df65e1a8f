// The command line read from a program's table of options.
#include "options.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// parse() prints these ids as numbers, so an expected "3=in.txt 1" means --input with its
// argument, followed by --switch.
constexpr int SWITCH = 1;
constexpr int OUTPUT = 2;
constexpr int INPUT = 3;
constexpr int OUTLINE = 4;

// The order of the rows shows in the output: the help lists the options in it, and so does the
// message about an ambiguous name. "output" and "outline" share "out", which makes --out and --o
// ambiguous while --outp fits only the first. A letter of 0 means there is no short form.
constexpr OptionSpec OPTIONS[] = {
    { "switch", 0, OptionArgument::none, nullptr, "a switch", SWITCH },
    { "output", 0, OptionArgument::optional, "FILE", "an output", OUTPUT },
    { "input", 'i', OptionArgument::required, "FILE", "an input", INPUT },
    { "outline", 0, OptionArgument::none, nullptr, "an outline", OUTLINE },
};

// The table needs no rows for --help and --version: the parser answers both itself, and the usage
// text adds them after the program's own options.
constexpr ProgramOptions PROGRAM
    = { "sample", "[OPTIONS]", "Does a sample thing.", OPTIONS, std::size(OPTIONS) };

// One call's outcome flattened into strings, so that a single comparison covers the number, the
// order and the arguments of the options.
struct Parsed {
    CommandLineResult result;
    std::string options; // "id=argument" or "id", blank-separated
    std::string operands; // joined by blanks
    std::string out;
    std::string error;
};

// Calls the parser as main would, with a path before the program's name. The list is taken by
// value because argv points into its strings as writable memory, which has to last until the call
// is over.
Parsed parse(std::vector<std::string> arguments)
{
    // This has to come before the pointers are collected: inserting at the front moves the
    // strings, and data() pointers taken earlier would be stale.
    arguments.insert(arguments.begin(), "/some/where/sample");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // As for main, a null follows the last argument; the count passed below leaves it out.
    argv.push_back(nullptr);
    CommandLine command_line;
    // Both captures must end before an expectation can fail, or the report of the failure would go
    // into the captured text.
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
        // An option without an argument adds only its id, which keeps "2" apart from "2=".
        if (option.argument)
            parsed.options += "=" + *option.argument;
    }
    parsed.operands = operand_text(command_line);
    return parsed;
}

}

// An operand does not end the options, but "--" does, and is itself dropped. A required argument
// takes the next word whatever it is, even "--" or "-x". An optional one leaves a word that looks
// like an option: "--output --switch" gives "2 1", while "-" and "-1.txt" are taken. After "="
// anything is an argument, so "--output=--switch" gives "2=--switch".
TEST(ParseCommandLine, KeepsOperandsInPlaceAndReadsOptionsAroundThem)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string options;
        std::string operands;
    };
    const Case cases[] = {
        { {}, "", "" },
        { { "/CHECK" }, "", "/CHECK" },
        { { "  /check", "now" }, "", "  /check now" },
        { { "/CHECK", "--switch", "x" }, "1", "/CHECK x" },
        { { "-" }, "", "-" },
        { { "--", "--switch", "-i" }, "", "--switch -i" },
        { { "--output" }, "2", "" },
        { { "--output", "out.txt", "rest" }, "2=out.txt", "rest" },
        { { "--output=out.txt", "rest" }, "2=out.txt", "rest" },
        { { "--output", "-" }, "2=-", "" },
        { { "--output", "--switch" }, "2 1", "" },
        { { "--input", "in.txt" }, "3=in.txt", "" },
        { { "--input=-" }, "3=-", "" },
        { { "-i", "in.txt", "--switch" }, "3=in.txt 1", "" },
        { { "-iin.txt" }, "3=in.txt", "" },
        { { "-3", "x", "-12" }, "", "-3 x -12" },
        { { "--sw" }, "1", "" },
        { { "--outp=x" }, "2=x", "" }, // unambiguous abbreviations
        // Arguments that begin with a dash and a digit reach the program as typed, as operands
        // and as the arguments of options.
        { { "--input", "-1.txt" }, "3=-1.txt", "" },
        { { "-i", "-2" }, "3=-2", "" },
        { { "--output", "-1.txt", "-5.dat" }, "2=-1.txt", "-5.dat" },
        { { "--inp", "-1" }, "3=-1", "" },
        { { "--input=-1" }, "3=-1", "" },
        { { "-i-7x", "-3" }, "3=-7x", "-3" },
        { { "--input", "--" }, "3=--", "" },
        { { "--input", "-x", "--output=--switch" }, "3=-x 2=--switch", "" },
        { { "--", "-3", "--input" }, "", "-3 --input" },
        { { "-3", "--", "-4" }, "", "-3 -4" },
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.arguments);
        // The parser's message is shown on failure, since it tells which argument was refused.
        EXPECT_EQ(parsed.result, CommandLineResult::parsed) << parsed.error;
        EXPECT_EQ(parsed.options, c.options);
        EXPECT_EQ(parsed.operands, c.operands);
        // A command line that parses must print nothing on either stream.
        EXPECT_EQ(parsed.out + parsed.error, "");
    }
}

// The whole line is read before --help or --version is answered, so a fault after them still
// counts: "-Vx" is refused for its x. The name is told without what follows "=", and an
// abbreviation is told in full, so "--in" is reported as '--input'.
TEST(ParseCommandLine, TellsTheFirstProblemInTheProgramsOwnWordsAndWhereHelpIs)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    const Case cases[] = {
        { { "--frobnicate" }, "unknown option '--frobnicate'" },
        { { "--frob=nicate" }, "unknown option '--frob'" }, { { "-x" }, "unknown option '-x'" },
        { { "-Vx" }, "unknown option '-x'" },
        { { "-\xc3\xa9" }, "unknown option '-\xc3\xa9'" }, // told as the character it is
        { { "--input" }, "option '--input' needs an argument" },
        { { "--in" }, "option '--input' needs an argument" },
        { { "-i" }, "option '-i' needs an argument" },
        { { "--switch=on" }, "option '--switch' takes no argument" },
        { { "--help=me" }, "option '--help' takes no argument" },
        { { "--out" }, "ambiguous option '--out': could be --output or --outline" },
        { { "--output=x", "--o" }, "ambiguous option '--o': could be --output or --outline" },
        { { "/CHECK", "--help", "--bogus" },
            "unknown option '--bogus'" }, // a fault wins over --help
        { { "--help", "-q", "--worse" }, "unknown option '-q'" }, // the first fault is told
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.arguments);
        // The first argument labels the case, so no case here may have an empty list.
        EXPECT_EQ(parsed.result, CommandLineResult::misused) << c.arguments[0];
        EXPECT_EQ(command_line_exit_status(parsed.result), EXIT_USAGE);
        EXPECT_EQ(parsed.out, "");
        // Comparing the whole text also proves that only one problem is told, even where the line
        // holds two.
        EXPECT_EQ(
            parsed.error, "sample: " + c.problem + "\nTry 'sample --help' for more information.\n");
    }
}

TEST(ParseCommandLine, AnswersHelpAndVersionOnStandardOutput)
{
    // The first list spells out its type because the others, being bare braces, cannot have theirs
    // deduced. Help is answered even when --version came before it.
    for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--help" },
             { "-h" }, { "/CHECK", "--help" }, { "--version", "--help" } }) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.result, CommandLineResult::answered);
        EXPECT_EQ(command_line_exit_status(parsed.result), 0);
        // The usage text already ends its last line, so the first line break here makes a blank
        // line before the reference to the manual.
        EXPECT_EQ(parsed.out, usage_text(PROGRAM) + "\n" + manual_reference("sample") + "\n");
        EXPECT_EQ(parsed.error, "");
    }
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "--version" }, { "-V" }, { "x", "--version" } }) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.result, CommandLineResult::answered);
        // The version line stays the first; the copyright and the licence follow it.
        EXPECT_TRUE(parsed.out.starts_with(
            "sample (hockey file tools) " + std::string(HOCKEY_VERSION) + "\nCopyright (c) "))
            << parsed.out;
        // The line break in the searched text makes sure that the licence starts a line of its
        // own.
        EXPECT_NE(parsed.out.find("\nMIT License"), std::string::npos) << parsed.out;
    }
}

// Options without a letter are indented by six columns, the width of "  -i, ", so that the long
// names line up. Brackets mark an argument that may be left out.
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
        "      --outline         an outline\n"
        "  -h, --help            show this help and end\n"
        "  -V, --version         show the version and end\n");
}
