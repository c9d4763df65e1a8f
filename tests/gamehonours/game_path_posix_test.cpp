// Paths typed DOS-fashion at the prompts, found here as DOS found them: without regard to case,
// and "~" as the home directory. On Windows the file system does that matching itself.
#include "game_path.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The scratch directory written the DOS way, with backslashes.
std::string dos_form(const std::filesystem::path& path)
{
    std::string text = path.string();
    // Changes the separators only; the case of the names stays as it is on disk.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

} // namespace

TEST(FileSystemPath, ReadsBackslashesAsSeparatorsAndMatchesAnyCase)
{
    ScratchDirectory scratch;
    std::filesystem::create_directories(scratch / "season" / "Week1");
    write_file(scratch / "season" / "Week1" / "gamefile.dat", "x");
    const std::filesystem::path want = scratch / "season" / "Week1" / "gamefile.dat";

    const std::string base = dos_form(scratch.path());
    // Both folders and the file have at least one letter in another case than on disk. The result
    // must carry the spelling on disk, which is why the next line compares text.
    const GamePath typed = make_game_path(base + "\\SEASON\\week1", "GAMEFILE.DAT");
    EXPECT_EQ(file_system_path(typed), want.string());
    // The typed directory already ends in a backslash and make_game_path adds another. Asking
    // whether both paths name the same file leaves the spelling of the doubled separator open.
    const GamePath doubled = make_game_path(base + "\\season\\Week1\\", "GameFile.Dat");
    EXPECT_TRUE(std::filesystem::equivalent(file_system_path(doubled), want));
    const GamePath missing = make_game_path(base + "\\season", "OTHER.DAT");
    // A name without a match still yields a path, one at which nothing exists.
    EXPECT_FALSE(std::filesystem::exists(file_system_path(missing)));
}

TEST(FileSystemPath, TakesALeadingTildeAsTheHomeDirectory)
{
    ScratchDirectory scratch;
    std::filesystem::create_directories(scratch / "games");
    write_file(scratch / "games" / "GAMEFILE.DAT", "x");
    write_file(scratch / "GAMEFILE.DAT", "x");
    const char* saved = std::getenv("HOME");
    // Copied before HOME changes, because a later change of the environment may overwrite the text
    // that getenv points to.
    const std::string saved_home = saved ? saved : "";
    set_environment("HOME", scratch.path().string().c_str());

    EXPECT_EQ(
        file_system_path(make_game_path("~", "gamefile.dat")), (scratch / "GAMEFILE.DAT").string());
    EXPECT_EQ(file_system_path(make_game_path("~\\GAMES", "GAMEFILE.DAT")),
        (scratch / "games" / "GAMEFILE.DAT").string());
    EXPECT_EQ(file_system_path(make_game_path("~/games", "GAMEFILE.DAT")),
        (scratch / "games" / "GAMEFILE.DAT").string());
    // The tilde means the home directory only when it stands alone or before a separator; here it
    // is part of a folder name and stays.
    EXPECT_EQ(file_system_path(make_game_path("~games", "GAMEFILE.DAT")), "~games/GAMEFILE.DAT");

    // The checks above are EXPECTs, which do not leave the test, so HOME is restored even when one
    // fails.
    if (saved)
        set_environment("HOME", saved_home.c_str());
    else
        set_environment("HOME", nullptr);
}
