// Paths typed DOS-fashion at the prompts, and the files they find here.
#include "game_path.h"

#include <gtest/gtest.h>

// Checks that joining adds a backslash even after an empty or backslash-ended directory, and that
// an empty directory still leads to the current one.
TEST(MakeGamePath, AlwaysInsertsTheBackslash)
{
    struct Case {
        const char* directory;
        const char* file_name;
        const char* want;
    };
    const Case cases[] = {
        { "", "GAMEFILE.DAT", "\\GAMEFILE.DAT" },
        { "c:\\zova\\hockey\\199293", "GAMEFILE.DAT", "c:\\zova\\hockey\\199293\\GAMEFILE.DAT" },
        { "games\\", "A.DAT", "games\\\\A.DAT" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(make_game_path(c.directory, c.file_name).text, c.want);
}

TEST(FileSystemPath, TakesAnEmptyDirectoryAsTheCurrentOne)
{
    // The joined text starts with a backslash, which must not be taken for the root directory.
    EXPECT_EQ(file_system_path(make_game_path("", "NO_SUCH_GAMES.DAT")), "NO_SUCH_GAMES.DAT");
}
