// The dialogue of gamehonours with files that only POSIX systems make: a FIFO never blocks it.
#include "gamehonours_program_fixtures.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace gamehonours_program_fixtures;

TEST_F(Gamehonours, TakesAFifoOrAFolderForAFileThatDoesNotExistAndGoesOn)
{
    write_games("");
    ASSERT_EQ(mkfifo((folder / "PIPE.DAT").c_str(), 0644), 0);
    std::filesystem::create_directory(folder / "SEASON.DAT");
    for (const char* name : { "PIPE.DAT", "SEASON.DAT" }) {
        SCOPED_TRACE(name);
        ProgramRun result = run(opening("", name));
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(
            screen_row(result.screen, 8), at_column(12, "BAD PATH OR FILENAME DOES NOT EXIST"));
        // A key back to the prompts, then the default file.
        result = run(opening("", name) + "k" + "\n\n");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(screen_row(result.screen, 11), "No games found!");
    }
}
