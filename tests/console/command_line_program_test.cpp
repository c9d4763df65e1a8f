// The command line of the three programs: --help, --version and unknown options end before the
// console starts; every other argument keeps its DOS meaning.
#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* PROGRAMS[] = { "textedit", "gamehonours", "teamconv" };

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
        EXPECT_EQ(result.error, "") << program;

        result = run(program, folder, "", { "--version" });
        EXPECT_EQ(result.exit_status, 0) << program;
        EXPECT_TRUE(result.screen.starts_with(program + " (hockey file tools) ")) << result.screen;
        EXPECT_EQ(result.screen.find('\n'), result.screen.size() - 1) << result.screen;
        EXPECT_EQ(result.error, "") << program;
    }
}

TEST(CommandLine, UnknownOptionGivesAMessageAndTheUsageOnStandardErrorAndStatus64)
{
    ScratchDirectory folder;
    const std::vector<std::string> misuses[]
        = { { "--frobnicate" }, { "-x" }, { "/CHECK", "--help", "--nonsense" }, { "--help=me" } };
    for (const std::string program : PROGRAMS) {
        for (const std::vector<std::string>& arguments : misuses) {
            const ProgramRun result = run(program, folder, "0", arguments);
            EXPECT_EQ(result.exit_status, 64) << program << ' ' << arguments[0];
            EXPECT_EQ(result.screen, "") << program << ' ' << arguments[0];
            EXPECT_TRUE(result.error.starts_with(program + ": ")) << result.error;
            EXPECT_NE(result.error.find("\nUsage: " + program), std::string::npos) << result.error;
        }
    }
}

TEST(CommandLine, ArgumentsWithoutADashAreIgnoredByTexteditAndTeamconv)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_textedit_samples(folder.path().string()), 0);
    ASSERT_EQ(write_teamconv_samples(folder.path().string()), 0);
    const ProgramRun plain = run("textedit", folder, "0", {});
    const ProgramRun with_arguments = run("textedit", folder, "0", { "anything", "/x" });
    EXPECT_EQ(with_arguments.exit_status, 0);
    EXPECT_EQ(with_arguments.screen, plain.screen);
    EXPECT_EQ(screen_row(with_arguments.screen, 17).find("Press the letter"), 23u);

    const ProgramRun converter = run("teamconv", folder, "b", { "TEAM.DAT" });
    EXPECT_EQ(converter.exit_status, 0);
    EXPECT_EQ(converter.screen, run("teamconv", folder, "b", {}).screen);
}

TEST(CommandLine, CheckOptionIsTheDosCheckSwitch)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_gamehonours_samples(folder.path().string()), 0);
    const std::string to_first_game = "k\n\n1\n";
    const ProgramRun switched = run("gamehonours", folder, to_first_game, { "/CHECK" });
    const ProgramRun plain = run("gamehonours", folder, to_first_game, {});
    ASSERT_NE(switched.screen, plain.screen);
    EXPECT_NE(screen_row(switched.screen, 1).find(" ON TEAM "), std::string::npos);
    for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--check" },
             { "/check", "--check" }, { "--check", "/CHECK", "more" } }) {
        const ProgramRun result = run("gamehonours", folder, to_first_game, arguments);
        EXPECT_EQ(result.exit_status, switched.exit_status) << arguments[0];
        EXPECT_EQ(result.screen, switched.screen) << arguments[0];
    }
    // The switch followed by more text is no switch, as in DOS.
    EXPECT_EQ(run("gamehonours", folder, to_first_game, { "/CHECK", "now" }).screen, plain.screen);
}
