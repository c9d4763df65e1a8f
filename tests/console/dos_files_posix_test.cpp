// Finding the game's files on a file system that tells the case of letters apart, where names that
// differ only in case are different files.
#include "dos_files.h"

#include "run_program.h"

#include <gtest/gtest.h>

TEST(FindDosFile, PrefersTheExactNameThenAnyCase)
{
    ScratchDirectory folder;
    const std::string dir = folder.path().string();
    write_file(folder / "txttok.dat", "x");
    EXPECT_EQ(find_dos_file(dir, "TXTTOK.DAT"), dir + "/txttok.dat");
    // From here on both spellings exist as separate files, and the exact one has to win.
    write_file(folder / "TXTTOK.DAT", "y");
    EXPECT_EQ(find_dos_file(dir, "TXTTOK.DAT"), dir + "/TXTTOK.DAT");
    // A missing file gives the name as asked for, and a slash already at the end of the folder is
    // not doubled.
    EXPECT_EQ(find_dos_file(dir + "/", "MISSING.DAT"), dir + "/MISSING.DAT");
}

TEST(FindDosFile, SeveralCaseVariantsGiveTheFirstInByteOrder)
{
    ScratchDirectory folder;
    write_file(folder / "league.dat", "");
    write_file(folder / "League.dat", "");
    // Capital letters come before small ones in byte order, so League.dat wins. A fixed order
    // keeps the answer from depending on how the system lists the folder.
    EXPECT_EQ(find_dos_file(folder.path().string(), "LEAGUE.DAT"),
        folder.path().string() + "/League.dat");
}

TEST(FindDosPath, MatchesEveryComponentAndKeepsSeparators)
{
    ScratchDirectory folder;
    std::filesystem::create_directories(folder / "games" / "Season1");
    write_file(folder.path() / "games" / "Season1" / "gamefile.dat", "");
    const std::string base = folder.path().string();
    EXPECT_EQ(
        find_dos_path(base + "/GAMES/SEASON1/GAMEFILE.DAT"), base + "/games/Season1/gamefile.dat");
    // Doubled separators come back doubled; only the letters of the names are replaced.
    EXPECT_EQ(find_dos_path(base + "//Games//season1/GameFile.Dat"),
        base + "//games//Season1/gamefile.dat");
    // Once a component is not found, the rest of the path stays as typed.
    EXPECT_EQ(find_dos_path(base + "/NONE/SEASON1/X.DAT"), base + "/NONE/SEASON1/X.DAT");
    EXPECT_EQ(find_dos_path("/"), "/");
}

TEST(FindDosFiles, FindsEachNameAsFindDosFileDoes)
{
    ScratchDirectory folder;
    const std::string dir = folder.path().string();
    write_file(folder / "xtratext.sav", "");
    write_file(folder / "XTRATEXT.SA1", "");
    write_file(folder / "Xtratext.sa2", "");
    write_file(folder / "xtratext.SA2", "");
    const std::vector<std::string> names
        = { "XTRATEXT.SAV", "XTRATEXT.SA1", "XTRATEXT.SA2", "XTRATEXT.SA3", "." };
    // The answers stand in the order of the names. SA2 has two variants and gives the first in
    // byte order; SA3 and "." come back as asked.
    EXPECT_EQ(find_dos_files(dir, names),
        (std::vector<std::string> { dir + "/xtratext.sav", dir + "/XTRATEXT.SA1",
            dir + "/Xtratext.sa2", dir + "/XTRATEXT.SA3", dir + "/." }));
    // A folder that does not exist is no error either.
    EXPECT_EQ(find_dos_files(dir + "/none", { "XTRATEXT.SAV" }),
        (std::vector<std::string> { dir + "/none/XTRATEXT.SAV" }));
}
