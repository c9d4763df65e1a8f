// The command-line switch and the reading of typed numbers.
#include "dialogue.h"

#include <gtest/gtest.h>

#include <vector>

// Pins down, in tables of inputs and wanted results, the small text rules of the dialogue. The
// program's arguments are first joined into one line and the check switch is judged on that whole
// line, so a second argument or a trailing blank spoils it. Typed numbers go from text to int, and
// numbers for the screen go from int to text with a fixed place for the sign.
TEST(CheckSwitch, IsTheWholeCommandLineInAnyCaseAfterLeadingBlanks)
{
    struct Case {
        std::vector<const char*> arguments;
        bool want;
    };
    const Case cases[] = {
        { {}, false },
        { { "/CHECK" }, true },
        { { "/check" }, true },
        { { "/ChEcK" }, true },
        { { "  /CHECK" }, true },
        { { "/CHECK", "x" }, false },
        { { "/CHECK " }, false },
        { { "CHECK" }, false },
        { { "/CHECKS" }, false },
    };
    for (const Case& c : cases) {
        // The first element stands for the program's name, which the joined line leaves out, so
        // the first case yields an empty line.
        std::vector<const char*> argv { "gamehonours" };
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const std::string line = command_line_text(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(check_switch_given(line), c.want) << '"' << line << '"';
    }
}

TEST(CommandLineText, JoinsTheArgumentsWithSingleBlanks)
{
    const char* argv[] = { "gamehonours", "/CHECK", "x y" };
    EXPECT_EQ(command_line_text(3, argv), "/CHECK x y");
}

TEST(ParseWholeNumber, TakesASignAndDigitsWithBlanksAround)
{
    struct Case {
        const char* text;
        bool whole;
        int want;
    };
    // Values beyond 16 bits still count as whole numbers: 32768 arrives as itself, not wrapped to
    // -32768, and the twenty nines stop at 99999 instead of overflowing.
    const Case cases[] = {
        { "7", true, 7 },
        { "  12 ", true, 12 },
        { "+3", true, 3 },
        { "-4", true, -4 },
        { "-0", true, 0 },
        { "32767", true, 32767 },
        { "32768", true, 32768 },
        { "-32769", true, -32769 },
        { "99999999999999999999", true, 99999 },
        { "", false, 0 },
        { "   ", false, 0 },
        { "+", false, 0 },
        { "1.5", false, 0 },
        { "1 2", false, 0 },
        { "x", false, 0 },
        { "3x", false, 0 },
        { "--3", false, 0 },
    };
    for (const Case& c : cases) {
        // No case wants this value, so a call that returns true without storing a number fails
        // below.
        int value = -12345;
        EXPECT_EQ(parse_whole_number(c.text, value), c.whole) << c.text;
        if (c.whole) {
            EXPECT_EQ(value, c.want) << c.text;
        }
    }
}

TEST(SignedNumberText, HasASignPlaceAndATrailingBlank)
{
    EXPECT_EQ(signed_number_text(7), " 7 ");
    EXPECT_EQ(signed_number_text(0), " 0 ");
    EXPECT_EQ(signed_number_text(-12), "-12 ");
    EXPECT_EQ(signed_number_text(32767), " 32767 ");
    EXPECT_EQ(signed_number_text(-32768), "-32768 ");
}
