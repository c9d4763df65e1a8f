// The league settings where POSIX has other things than regular files under a name: a FIFO never
// blocks the read.
#include "league_settings.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

TEST(ReadLeagueSettings, TakesTheDefaultsFromAnythingButARegularFile)
{
    ScratchDirectory directory;
    const std::filesystem::path path = directory / "LEAGUE.DAT";
    std::filesystem::create_directory(path);
    EXPECT_EQ(read_league_settings(path.string()).text_color, 7);
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // A FIFO with no writer would block an ordinary open for ever.
    const LeagueSettings settings = read_league_settings(path.string());
    EXPECT_EQ(settings.text_color, 7);
    EXPECT_EQ(settings.background_color, 0);
}
