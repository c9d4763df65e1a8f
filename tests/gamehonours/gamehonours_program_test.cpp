// The whole dialogue of gamehonours in stream mode: keys in, the final screen out.
#include "game_records.h"
#include "gamehonours_program_fixtures.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace gamehonours_program_fixtures;

namespace {

// Games named by their number: "Home<n> Club AT ...", description "Game <n>".
Bytes numbered_game(int n)
{
    const std::string number = std::to_string(n);
    // The first team is the home side: the list shows the second team, then AT, then the first.
    return list_record("Game " + number, "Home" + number, "Club", "Away" + number, "Club");
}

std::string numbered_games(int count)
{
    std::vector<Bytes> records;
    for (int n = 1; n <= count; ++n)
        records.push_back(numbered_game(n));
    return file_of(records);
}

// A game with a clear order: ASH won 3-1; skater 2 (slot 3) scored twice, the winner among them,
// skater 4 (slot 5) once and skater 20 (slot 23, of BRK) once; everybody else has nothing. ASH's
// winning goalie has no minutes on record, so he rates 0, and BRK's rates below 0.
Bytes star_game()
{
    Bytes record = plain_game("Star game");
    // Slots 0 and 1 are goalies, so slot 3 holds Skater2. The goals are one-byte fields, while the
    // goalies' saves, goals against and minutes below take 16 bits.
    put_byte(record, slot_at(3) + GLS_AT, 2);
    put_byte(record, slot_at(3) + GWG_AT, 1);
    put_byte(record, slot_at(5) + GLS_AT, 1);
    put_byte(record, slot_at(23) + GLS_AT, 1);
    put_i16(record, slot_at(0) + SAVES_AT, 20);
    put_i16(record, slot_at(0) + GA_AT, 1);
    put_i16(record, slot_at(20) + GA_AT, 3);
    put_i16(record, slot_at(20) + MIN_AT, 60);
    return record;
}

} // namespace

TEST_F(Gamehonours, ShowsTheTitleAndWaitsForAKey)
{
    // With no keys at all the program stops at its first wait. Status 2 and the message mark input
    // that ran out, and the screen is the one shown at that moment; many tests here use this to
    // look at a screen halfway.
    const ProgramRun result = run("");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.error, "gamehonours: input ended\n");
    EXPECT_EQ(screen_row(result.screen, 5), at_column(25, " ZOVA HOCKEY 3 STARS UTILITY"));
    EXPECT_EQ(screen_row(result.screen, 16), at_column(30, "    VERSION 2.5"));
}

TEST_F(Gamehonours, AsksForTheDirectoryAndTheFileName)
{
    // The x only leaves the title screen and is not part of the answer. The input then ends at the
    // second question, which is why no answer follows it.
    const ProgramRun result = run("xsomewhere\n");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(screen_row(result.screen, 4), "");
    EXPECT_EQ(screen_row(result.screen, 5), "What is the directory of the saved");
    EXPECT_EQ(screen_row(result.screen, 6), "gamefile (e.g. c:\\zova\\hockey\\199293)? somewhere");
    EXPECT_EQ(screen_row(result.screen, 7), "");
    EXPECT_EQ(screen_row(result.screen, 8), "");
    EXPECT_EQ(screen_row(result.screen, 9), "What is the saved gamefile");
    EXPECT_EQ(screen_row(result.screen, 10), "file name (return for default GAMEFILE.DAT)?");
}

TEST_F(Gamehonours, EndsWithNoGamesFoundForAFileOfLessThanHalfAGame)
{
    // Half a record exactly still counts as no game, because 0.5 rounds to the even 0.
    for (std::size_t size : { std::size_t { 0 }, RECORD_SIZE / 2 }) {
        // Filled with a letter, so the outcome depends on the size and not on the bytes being
        // zero.
        write_games(std::string(size, '\x41'));
        const ProgramRun result = run(opening());
        EXPECT_EQ(result.exit_status, 0) << size;
        EXPECT_EQ(screen_row(result.screen, 10), "file name (return for default GAMEFILE.DAT)?");
        EXPECT_EQ(screen_row(result.screen, 11), "No games found!");
    }
}

TEST_F(Gamehonours, ShowsTheBadPathScreenAndAsksAgainWithTheDefaultName)
{
    // The empty default file makes the retry below recognisable: only a run that finds it can say
    // that there are no games.
    write_games("");
    ProgramRun result = run(opening("", "NOSUCH.DAT"));
    // The bad path screen waits for a key, so the input runs out there with status 2.
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(screen_row(result.screen, 8), at_column(12, "BAD PATH OR FILENAME DOES NOT EXIST"));
    EXPECT_EQ(screen_row(result.screen, 5), "");

    // The k leaves the error screen and the two empty answers mean the current folder and
    // GAMEFILE.DAT. Had the wrong folder been remembered, the bad path screen would come again.
    result = run(opening("no-such-folder", "") + "k" + "\n\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(screen_row(result.screen, 11), "No games found!");

    // A directory is not a saved-game file.
    std::filesystem::create_directory(folder / "season");
    result = run(opening("", "season"));
    EXPECT_EQ(screen_row(result.screen, 8), at_column(12, "BAD PATH OR FILENAME DOES NOT EXIST"));
}

TEST_F(Gamehonours, ReadsTheTypedPathTheDosWay)
{
    std::filesystem::create_directories(folder / "league" / "Season1");
    write_file(folder / "league" / "Season1" / "games.dat", "");
    // Tries backslashes in another case, a trailing backslash and a forward slash. The file is
    // empty, so finding it ends in "No games found!" and missing it would give the bad path
    // screen.
    for (const char* directory : { "LEAGUE\\SEASON1", "league\\season1\\", "league/Season1" }) {
        const ProgramRun result = run(opening(directory, "GAMES.DAT"));
        EXPECT_EQ(result.exit_status, 0) << directory;
        EXPECT_EQ(screen_row(result.screen, 11), "No games found!") << directory;
    }
}

TEST_F(Gamehonours, ListsSevenGamesOnOnePage)
{
    write_games(numbered_games(7));
    const ProgramRun result = run(opening());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(
        screen_row(result.screen, 1), "                    CHOOSE A GAME FOR 3 STARS CALCULATION");
    EXPECT_EQ(screen_row(result.screen, 2), "");
    // Entry k of a page takes rows 3k and 3k + 1 with a blank row after it, so the seventh is on
    // rows 21 and 22 and the question on row 25. The number has a sign place and a trailing blank,
    // and the teams start in column 6.
    EXPECT_EQ(screen_row(result.screen, 3), " 1   Away1 Club  AT  Home1 Club");
    EXPECT_EQ(screen_row(result.screen, 4), "      Description: Game 1");
    EXPECT_EQ(screen_row(result.screen, 5), "");
    EXPECT_EQ(screen_row(result.screen, 21), " 7   Away7 Club  AT  Home7 Club");
    EXPECT_EQ(screen_row(result.screen, 22), "      Description: Game 7");
    EXPECT_EQ(screen_row(result.screen, 24), "");
    EXPECT_EQ(screen_row(result.screen, 25), "     WHICH GAME?");
}

TEST_F(Gamehonours, PagesOnWithZeroAndBackToPageOneOutOfRange)
{
    const std::string page_1 = " 1   Away1 Club  AT  Home1 Club";
    const std::string more = "     WHICH GAME OR ZERO (0) FOR MORE?";
    struct Case {
        int games;
        const char* answers;
        std::string first_row; // the first game of the page shown at the end
        // With k games on the page the question is on row 3k + 4: 25 for a full page of seven and
        // 7 for a single game.
        int prompt_row;
        std::string prompt;
    };
    // Fifteen games make pages of 7, 7 and 1. Zero turns the page, also when typed as +0 or with
    // blanks around it, and from the last page it leads back to the first. Numbers that name no
    // game, such as 16, -1 or 32768, lead to page one as well.
    const Case cases[] = {
        { 8, "", page_1, 25, more },
        { 8, "0\n", " 8   Away8 Club  AT  Home8 Club", 7, "     WHICH GAME?" },
        { 15, "0\n0\n", " 15  Away15 Club  AT  Home15 Club", 7, "     WHICH GAME?" },
        { 15, "0\n+0\n", " 15  Away15 Club  AT  Home15 Club", 7, "     WHICH GAME?" },
        { 15, "0\n 0 \n0\n", page_1, 25, more },
        { 15, "0\n16\n", page_1, 25, more },
        { 15, "0\n-1\n", page_1, 25, more },
        { 15, "0\n32768\n", page_1, 25, more },
    };
    for (const Case& c : cases) {
        write_games(numbered_games(c.games));
        const ProgramRun result = run(opening() + c.answers);
        EXPECT_EQ(result.exit_status, 2) << c.answers;
        EXPECT_EQ(screen_row(result.screen, 3), c.first_row) << c.games << " " << c.answers;
        EXPECT_EQ(screen_row(result.screen, c.prompt_row - 1), "") << c.answers;
        EXPECT_EQ(screen_row(result.screen, c.prompt_row), c.prompt) << c.answers;
    }
}

TEST_F(Gamehonours, ChoosesAnyGameOfTheFileOnAnyPage)
{
    // The star game is the first of eight, so it is not on the page from which it is chosen.
    write_games(file_of({ star_game(), numbered_game(2), numbered_game(3), numbered_game(4),
        numbered_game(5), numbered_game(6), numbered_game(7), numbered_game(8) }));
    // Zero shows page two, which lists game 8 alone. The answer 1 is still taken as a number in
    // the whole file, not as a place on the page.
    const ProgramRun result = run(opening() + "0\n1\n");
    EXPECT_EQ(screen_row(result.screen, 7), at_column(28, "(ASH)  Skater2, Sam"));
}

TEST_F(Gamehonours, ShowsTheNumericEntryErrorAndThenTheSamePage)
{
    write_games(numbered_games(15));
    // The zero first moves to page two, so that returning to the same page can be told from
    // returning to page one.
    ProgramRun result = run(opening() + "0\nten\n");
    EXPECT_EQ(screen_row(result.screen, 8), at_column(12, "INPUT FOR GAME NUMBER MUST BE NUMERIC"));
    EXPECT_EQ(screen_row(result.screen, 1), "");
    for (const char* answer : { "ten", "", "1.5", "2 3" }) {
        // The k dismisses the error screen. Text that is not a whole number keeps page two,
        // whereas a number out of range goes back to page one; an empty answer counts as not
        // numeric.
        result = run(opening() + "0\n" + answer + "\nk");
        EXPECT_EQ(screen_row(result.screen, 3), " 8   Away8 Club  AT  Home8 Club") << answer;
    }
}

TEST_F(Gamehonours, PutsTheTeamsOfAFourDigitGameOnTheNextLine)
{
    constexpr int GAMES = 1001;
    {
        // The block closes the stream, so all the bytes are in the file before the program runs.
        std::ofstream file(folder / "GAMEFILE.DAT", std::ios::binary);
        const std::string games = numbered_games(GAMES);
        file.write(games.data(), static_cast<std::streamsize>(games.size()));
    }
    std::string keys = opening();
    // 142 zeros lead from page 1 to page 143, whose first game is 142 * 7 + 1 = 995.
    for (int page = 1; page < 143; ++page)
        keys += "0\n";
    const ProgramRun result = run(keys); // page 143: games 995 to 1001
    EXPECT_EQ(result.exit_status, 2);
    const std::string screen = result.screen;
    // The number 999 with its sign place and trailing blank fills five columns, so the teams still
    // fit at column 6. The number 1000 needs six, which pushes them to the next line. Games 1000
    // and 1001 each take a row more, so the text is searched for instead of read from fixed rows.
    EXPECT_NE(screen.find(" 999 Away999 Club  AT  Home999 Club\n"), std::string::npos);
    EXPECT_NE(
        screen.find(" 1000\n     Away1000 Club  AT  Home1000 Club\n      Description: Game 1000\n"),
        std::string::npos);
}

TEST_F(Gamehonours, RevealsTheStarsAndAsksTheClosingQuestion)
{
    // The star game is second in the file, so answering 2 also shows that the number picks the
    // right record.
    write_games(file_of({ numbered_game(1), star_game() }));
    const ProgramRun result = run(opening() + "2\n");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(screen_row(result.screen, 6), at_column(30, "THE FIRST STAR IS:"));
    // The record holds "S.Skater2" and "Sam"; the two characters before the surname are not shown.
    EXPECT_EQ(screen_row(result.screen, 7), at_column(28, "(ASH)  Skater2, Sam"));
    EXPECT_EQ(screen_row(result.screen, 9), at_column(30, "THE SECOND STAR IS:"));
    EXPECT_EQ(screen_row(result.screen, 10), at_column(28, "(ASH)  Skater4, Sam"));
    EXPECT_EQ(screen_row(result.screen, 12), at_column(30, "THE THIRD STAR IS:"));
    EXPECT_EQ(screen_row(result.screen, 13), at_column(28, "(BRK)  Skater20, Sam"));
    EXPECT_EQ(screen_row(result.screen, 22), " DO YOU WISH TO DO ANOTHER GAME (Y/N)");
    EXPECT_EQ(screen_row(result.screen, 23),
        " OR (S) FOR ANOTHER GAME WITH THE SAME DIRECTORY AND FILE?");
    for (int row : { 1, 5, 8, 11, 14, 21, 24 })
        EXPECT_EQ(screen_row(result.screen, row), "") << row;
}

TEST_F(Gamehonours, TakesOnlyTheSingleLettersAtTheClosingQuestion)
{
    write_games(file_of({ star_game() }));
    // Every run below starts with these keys, which stop at the closing question with the stars on
    // screen.
    const std::string to_question = opening() + "1\n";
    ProgramRun result = run(to_question + "N\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen, "");
    // YES, yes and an empty answer are all refused and the question waits on; the single n is
    // taken in lower case and with blanks around it.
    result = run(to_question + "YES\nyes\n\n  n  \n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen, "");
    // The question is written again on an empty answer field, also where a long answer wrapped.
    result = run(to_question + "YES\n" + std::string(30, 'Q') + "\nxy");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(screen_row(result.screen, 7), at_column(28, "(ASH)  Skater2, Sam"));
    EXPECT_EQ(screen_row(result.screen, 22), " DO YOU WISH TO DO ANOTHER GAME (Y/N)");
    EXPECT_EQ(screen_row(result.screen, 23),
        " OR (S) FOR ANOTHER GAME WITH THE SAME DIRECTORY AND FILE? xy");
    // The question is 58 characters long and answers start in column 60, so the thirty letters
    // reach column 89 and run over onto row 24. That row has to be cleared too before the question
    // is asked again.
    EXPECT_EQ(screen_row(result.screen, 24), "");

    // The y goes back to the two path questions, while s skips them and lists the same file again.
    result = run(to_question + "y\n");
    EXPECT_EQ(screen_row(result.screen, 5), "What is the directory of the saved");
    result = run(to_question + "s\n");
    EXPECT_EQ(screen_row(result.screen, 3), " 1   Brookvale Rams  AT  Ashford Foxes");
    EXPECT_EQ(screen_row(result.screen, 4), "      Description: Star game");
    // Goes once round the whole loop: the same file, game 1 again, and then the end.
    result = run(to_question + "S\n1\nn\n");
    EXPECT_EQ(result.exit_status, 0);
}

TEST_F(Gamehonours, ShowsEveryPlayerFirstWithCheck)
{
    write_games(file_of({ star_game() }));
    const std::string to_players = opening() + "1\n";
    // Slot 0 is a goalie: nine statistics.
    ProgramRun result = run(to_players, { "/check" });
    // No key follows the choice of the game, so the run stops at the first player's screen.
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(screen_row(result.screen, 1), "Keeper0, Gil ON TEAM ASH, POS=G");
    EXPECT_EQ(screen_row(result.screen, 2), "AST= 0");
    EXPECT_EQ(screen_row(result.screen, 3), "SAVES= 20");
    EXPECT_EQ(screen_row(result.screen, 4), "GA= 1");
    EXPECT_EQ(screen_row(result.screen, 5), "W= 1");
    EXPECT_EQ(screen_row(result.screen, 7), "MINS= 0");
    EXPECT_EQ(screen_row(result.screen, 10), "T= 0");
    // Nine statistics fill rows 2 to 10, so the key prompt is on row 11. A skater's seventeen
    // reach row 18 and move it to row 19.
    EXPECT_EQ(screen_row(result.screen, 11), "PRESS A KEY");
    EXPECT_EQ(screen_row(result.screen, 12), "");
    // Slot 3 is a skater: seventeen.
    result = run(to_players + "abc", { "  /CHECK" });
    // The keys a, b and c pass slots 0, 1 and 2; any key will do. The leading blanks of the switch
    // are ignored.
    EXPECT_EQ(screen_row(result.screen, 1), "Skater2, Sam ON TEAM ASH, POS=F");
    EXPECT_EQ(screen_row(result.screen, 2), "GLS= 2");
    EXPECT_EQ(screen_row(result.screen, 9), "GWG= 1");
    EXPECT_EQ(screen_row(result.screen, 11), "+/-= 0");
    EXPECT_EQ(screen_row(result.screen, 18), "PI= 0");
    EXPECT_EQ(screen_row(result.screen, 19), "PRESS A KEY");
    // The fortieth key brings the stars; thirty-nine leave the last player's screen.
    result = run(to_players + std::string(39, 'k'), { "/CHECK" });
    // Each of the 40 slots waits for one key, so 39 keys leave slot 39 on screen, which holds the
    // last skater.
    EXPECT_EQ(screen_row(result.screen, 1), "Skater36, Sam ON TEAM BRK, POS=F");
    result = run(to_players + std::string(40, 'k'), { "/CHECK" });
    EXPECT_EQ(screen_row(result.screen, 7), at_column(28, "(ASH)  Skater2, Sam"));
    // With anything after the switch there are no player screens.
    result = run(to_players, { "/CHECK", "now" });
    // The two arguments join to "/CHECK now", which is not the switch, so the stars come at once
    // without a key.
    EXPECT_EQ(screen_row(result.screen, 7), at_column(28, "(ASH)  Skater2, Sam"));
}

TEST_F(Gamehonours, ReadsAGameThatTheFileEndsInsideAsZeros)
{
    Bytes cut = star_game();
    cut.resize(RECORD_SIZE / 2); // the slots from slot 12 on are cut off: 1.5 records in all
    // One and a half records round to 2 games, so the cut game is counted and can be chosen. After
    // two whole games it would be 2.5, which also rounds to 2, and the cut game would not be
    // offered.
    write_games(file_of({ numbered_game(1), cut }));
    const ProgramRun result = run(opening() + "2\n");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(screen_row(result.screen, 7), at_column(28, "(ASH)  Skater2, Sam"));
    EXPECT_EQ(screen_row(result.screen, 10), at_column(28, "(ASH)  Skater4, Sam"));
    // Nobody else scored: the third place goes to the first skater, who rates 1.16 times 0.
    EXPECT_EQ(screen_row(result.screen, 13), at_column(28, "(ASH)  Skater1, Sam"));
}
