// The command line of the three programs: --help, --version and unknown options end before the
// console starts; every other argument keeps its DOS meaning.
#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* PROGRAMS[] = { "textedit", "gamehonours", "teamconv" };

// Runs one of the programs in the test's folder. The keys are all the input it gets: once they are
// used up, the next key read ends the program with "input ended", so a test never hangs on a
// missing key.
ProgramRun run(const std::string& program, const ScratchDirectory& folder, std::string_view keys,
    const std::vector<std::string>& arguments)
{
    return run_program(PROGRAM_DIR "/" + program, folder.path(), keys, arguments);
}

}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithoutAScreen)
{
    ScratchDirectory folder;
    for (const std::string program : PROGRAMS) {
        // No key is given: a program that started its console would end with "input ended".
        ProgramRun result = run(program, folder, "", { "--help" });
        EXPECT_EQ(result.exit_status, 0) << program;
        EXPECT_TRUE(result.screen.starts_with("Usage: " + program)) << result.screen;
        EXPECT_NE(result.screen.find("--version"), std::string::npos) << program;
        // The help ends by naming the manual.
        EXPECT_TRUE(result.screen.ends_with(program + "\n")
            || result.screen.ends_with(program + ".exe, tells more.\n"))
            << result.screen;
        EXPECT_EQ(result.error, "") << program;

        // The same result object is used again, so the checks of the help have to stand before
        // this run.
        result = run(program, folder, "", { "--version" });
        EXPECT_EQ(result.exit_status, 0) << program;
        EXPECT_TRUE(result.screen.starts_with(program + " (hockey file tools) ")) << result.screen;
        EXPECT_NE(result.screen.find("\nCopyright (c) "), std::string::npos) << result.screen;
        EXPECT_EQ(result.error, "") << program;
    }
}

TEST(CommandLine, MisuseGivesTheProblemAndWhereHelpIsOnStandardErrorAndStatus64)
{
    ScratchDirectory folder;
    // The command line to try, and the middle of the expected message. The program's name in front
    // and the hint line after it are the same for every case and are added at the comparison.
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    // The third case fixes the order of precedence: an unknown option counts even when a valid
    // --help stands before it, so no option may be acted on until the whole line has been parsed.
    const Case cases[] = {
        { { "--frobnicate" }, "unknown option '--frobnicate'" },
        { { "-x" }, "unknown option '-x'" },
        { { "/CHECK", "--help", "--nonsense" }, "unknown option '--nonsense'" },
        { { "--help=me" }, "option '--help' takes no argument" },
    };
    for (const std::string program : PROGRAMS) {
        for (const Case& c : cases) {
            // A key is on hand here, so a program that started its console in spite of the bad
            // option would have input to go on with. The empty screen below shows that it never
            // drew anything.
            const ProgramRun result = run(program, folder, "0", c.arguments);
            EXPECT_EQ(result.exit_status, 64) << program << ' ' << c.arguments[0];
            EXPECT_EQ(result.screen, "") << program << ' ' << c.arguments[0];
            EXPECT_EQ(result.error,
                program + ": " + c.problem + "\nTry '" + program
                    + " --help' for more information.\n");
        }
    }
    // The programs' own checks of what getopt accepts are told the same way.
    const std::vector<std::string> program_misuses[] = {
        { "textedit", "--export", "--import=x" },
        { "textedit", "--import" },
        { "gamehonours", "--stars", "F", "three" },
        { "gamehonours", "--list", "F", "--format", "-1" },
        { "gamehonours", "--list" },
    };
    // The first string of each entry is the program and the rest are its arguments. These cases
    // check only the form of the message, not its wording.
    for (const std::vector<std::string>& misuse : program_misuses) {
        const std::vector<std::string> arguments(misuse.begin() + 1, misuse.end());
        const ProgramRun result = run(misuse[0], folder, "", arguments);
        EXPECT_EQ(result.exit_status, 64) << misuse[1];
        const std::string tail = "\nTry '" + misuse[0] + " --help' for more information.\n";
        EXPECT_TRUE(result.error.starts_with(misuse[0] + ": ")) << result.error;
        EXPECT_TRUE(result.error.ends_with(tail)) << result.error;
        // The first line break in the message must be the one that begins the tail. A problem told
        // in two lines would put an earlier break in the text and fail here.
        EXPECT_EQ(result.error.find('\n'), result.error.size() - tail.size()) << result.error;
    }
}

// Arguments that begin with a dash and a digit are file names or games, never stand-ins of the
// parser's: each reaches the program as typed.
TEST(CommandLine, ArgumentsThatBeginWithADashAndADigitReachTheProgramAsTyped)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_textedit_samples(folder.path().string()), 0);
    ASSERT_EQ(write_gamehonours_samples(folder.path().string()), 0);

    const ProgramRun exported = run("textedit", folder, "", { "--export", "-1.txt" });
    ASSERT_EQ(exported.exit_status, 0) << exported.error;
    const std::string texts = read_file(folder / "-1.txt");
    EXPECT_TRUE(texts.starts_with("# ")) << texts;
    // A lone dash as the file name means standard output, so what lands on the screen must equal
    // what the export to -1.txt wrote.
    EXPECT_EQ(run("textedit", folder, "", { "--export=-" }).screen, texts);

    // One line in the export's own format, a number and a quoted text, is enough for an import.
    // The export that follows reads the text back to prove that it was stored.
    write_file(folder / "-2.txt", "86 \"A goal from the import\"\n");
    const ProgramRun imported = run("textedit", folder, "", { "--import", "-2.txt" });
    ASSERT_EQ(imported.exit_status, 0) << imported.error;
    EXPECT_NE(run("textedit", folder, "", { "--export" }).screen.find("A goal from the import"),
        std::string::npos);

    // No such file exists in the folder. Status 1 with the name in the message shows that it was
    // tried as a file; taken for an option it would have given status 64.
    const ProgramRun listed = run("gamehonours", folder, "", { "--list", "-5.dat" });
    EXPECT_EQ(listed.exit_status, 1);
    EXPECT_TRUE(listed.error.starts_with("gamehonours: -5.dat")) << listed.error;

    // Here the dash and digit are the value of --format. The value arrives whole and is then
    // refused as a format, which is misuse and so gives 64, unlike the missing file above.
    const ProgramRun format
        = run("gamehonours", folder, "", { "--list", "GAMEFILE.DAT", "--format", "-1" });
    EXPECT_EQ(format.exit_status, 64);
    EXPECT_TRUE(format.error.starts_with("gamehonours: unknown format \"-1\"")) << format.error;

    // A negative GAME is a game outside the file, not an option.
    const ProgramRun stars = run("gamehonours", folder, "", { "--stars", "GAMEFILE.DAT", "-3" });
    EXPECT_EQ(stars.exit_status, 1);
    EXPECT_NE(stars.error.find("no game -3"), std::string::npos) << stars.error;
}

TEST(CommandLine, ArgumentsWithoutADashAreIgnoredByTexteditAndTeamconv)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_textedit_samples(folder.path().string()), 0);
    ASSERT_EQ(write_teamconv_samples(folder.path().string()), 0);
    // The run without arguments is the yardstick: ignored arguments must leave the whole screen
    // the same, not only the status.
    const ProgramRun plain = run("textedit", folder, "0", {});
    const ProgramRun with_arguments = run("textedit", folder, "0", { "anything", "/x" });
    EXPECT_EQ(with_arguments.exit_status, 0);
    EXPECT_EQ(with_arguments.screen, plain.screen);
    // The position counts from 0, so 23 means that the text starts in column 24. This also keeps
    // the comparison above from passing on two empty screens.
    EXPECT_EQ(screen_row(with_arguments.screen, 17).find("Press the letter"), 23u);

    const ProgramRun converter = run("teamconv", folder, "b", { "TEAM.DAT" });
    EXPECT_EQ(converter.exit_status, 0);
    EXPECT_EQ(converter.screen, run("teamconv", folder, "b", {}).screen);
}

TEST(CommandLine, CheckOptionIsTheDosCheckSwitch)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_gamehonours_samples(folder.path().string()), 0);
    // Each line break is an Enter for the program. The keys run out at the first game, so the
    // screen compared is the one shown there.
    const std::string to_first_game = "k\n\n1\n";
    const ProgramRun switched = run("gamehonours", folder, to_first_game, { "/CHECK" });
    const ProgramRun plain = run("gamehonours", folder, to_first_game, {});
    // If the switch changed nothing on this screen, all the comparisons below would hold without
    // proving anything, so the test stops here in that case.
    ASSERT_NE(switched.screen, plain.screen);
    EXPECT_NE(screen_row(switched.screen, 1).find(" ON TEAM "), std::string::npos);
    // The option alone, the switch in small letters together with the option, and both followed by
    // more text. In the last case the option still turns the check on, although the switch with
    // text after it would not.
    for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--check" },
             { "/check", "--check" }, { "--check", "/CHECK", "more" } }) {
        const ProgramRun result = run("gamehonours", folder, to_first_game, arguments);
        EXPECT_EQ(result.exit_status, switched.exit_status) << arguments[0];
        EXPECT_EQ(result.screen, switched.screen) << arguments[0];
    }
    // The switch followed by more text is no switch, as in DOS.
    EXPECT_EQ(run("gamehonours", folder, to_first_game, { "/CHECK", "now" }).screen, plain.screen);
}
