// Ratings to the float, the winning team and goal margin, and the choice of the stars.
#include "star_rating.h"
#include "star_screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

GoalieEntry goalie(const std::string& name, const std::string& team,
    std::array<std::int16_t, goalie_stat::COUNT> statistics, float rating = 0)
{
    return GoalieEntry { name, team, statistics, rating };
}

SkaterEntry skater(const std::string& name, const std::string& team, float rating)
{
    return SkaterEntry { name, team, {}, rating };
}

} // namespace

// Each want was worked out apart from this code, every named term rounded to single precision as
// it was formed; `real` is the same formula in plain real arithmetic, which the rating must come
// close to, so that a wrong weight cannot hide behind a wrong expected bit pattern.
TEST(GoalieRating, MatchesTheSinglePrecisionWorkingToTheBit)
{
    struct Case {
        std::array<std::int16_t, goalie_stat::COUNT> statistics; // AST SAVES GA W SO MINS EN L T
        float want;
        double real;
    };
    const Case cases[] = {
        // A = 2 + 5.1, B = (3.2 - 2 / 60 * 60) * 6.4, S = 30 / 32, E = S * 29.49 - 25.9512.
        { { 1, 30, 2, 1, 0, 60, 0, 0, 0 }, 0x1.396ee8p+4f, 19.589577575 },
        // No minutes: 0 whatever else he has.
        { { 3, 40, 0, 1, 1, 0, 0, 0, 0 }, 0.0f, 0.0 },
        // No saves: S = 0 without a division; under 30 minutes F = -4.5 - 10.4.
        { { 0, 0, 3, 0, 0, 20, 0, 1, 0 }, -0x1.7c57d0p+6f, -95.0857568 },
        // More than 34 saves: F = 2.8; a tie gives 1.5.
        { { 0, 40, 1, 0, 0, 60, 0, 0, 1 }, 0x1.934cc6p+4f, 25.2062432 },
        // More than 43 saves: F = 2.8 + 6.4; the empty-net goal is not his; a shutout gives 13.4.
        { { 0, 45, 1, 1, 1, 60, 1, 0, 0 }, 0x1.e5d9eap+5f, 60.7314008087 },
        // Under 51 minutes: F = -4.5.
        { { 0, 20, 5, 0, 0, 45, 1, 1, 0 }, -0x1.ac4748p+4f, -26.7674021333 },
        { { 0, 34, 4, 0, 0, 29, 0, 1, 0 }, -0x1.d19f08p+5f, -58.2026531158 },
    };
    for (const Case& c : cases) {
        const float rating = goalie_rating(goalie("G", "ASH", c.statistics));
        EXPECT_EQ(rating, c.want) << c.statistics[goalie_stat::SAVES];
        EXPECT_NEAR(rating, c.real, 1e-5);
    }
}

TEST(SkaterRating, MatchesTheSinglePrecisionWorkingToTheBit)
{
    struct Case {
        // GLS AST SHOTS FOW FOL PPG SHG GWG GTG +/- PIM MIN HITS CW CL PC PI
        std::array<std::int16_t, skater_stat::COUNT> statistics;
        std::int16_t margin;
        bool on_winning_team;
        float want;
        double real;
    };
    const Case cases[] = {
        // (2 * 5.96 + 3.51 + 1.76) * 1.16; PPG counts for nothing.
        { { 2, 1, 5, 0, 0, 1, 0, 0, 0, 1, 0, 15, 0, 0, 0, 0, 0 }, 1, true, 0x1.3f0be0p+4f,
            19.9404 },
        // 7 PIM: -2.2; 13 PIM: -2.2 - 5.9.
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 10, 0, 0, 0, 0, 0 }, 1, false, -0x1.19999ap+1f, -2.2 },
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 10, 0, 0, 0, 0, 0 }, 1, false, -0x1.033334p+3f,
            -8.1 },
        // 22 minutes earn 1.95 only with a plus.
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, 0 }, 1, false, 0.0f, 0.0 },
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 22, 0, 0, 0, 0, 0 }, 1, false, 0x1.dae148p+1f, 3.71 },
        // More than 6 shots: 1.51.
        { { 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0 }, 1, false, 0x1.828f5cp+0f, 1.51 },
        // The winning goal of a game won by one (or of a 0-0 game): 7.21; by three: 7.21 / 3.
        { { 1, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 0, 0 }, 1, false, 0x1.a570a4p+3f, 13.17 },
        { { 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 0, 0 }, 3, false, 0x1.33a06ep+1f,
            2.40333333 },
        // (3 / 4 * 1.09 - 0.8175) * 4 is 0 in real numbers but not in single precision.
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 3, 1 }, 1, false, 0x1.0p-23f, 0.0 },
        // A negative rating takes the winners' factor too.
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, -3, 14, 8, 0, 0, 2, 0, 0 }, 1, true, -0x1.0c65cep+4f,
            -16.774854054 },
        // Every term at once, in a game won by two.
        { { 1, 2, 8, 12, 7, 0, 1, 1, 1, 2, 2, 23, 4, 3, 1, 5, 2 }, 2, true, 0x1.3968eep+5f,
            39.176237477 },
    };
    const std::optional<std::string> winner = "ASH";
    for (const Case& c : cases) {
        const SkaterEntry entry { "S", c.on_winning_team ? "ASH" : "BRK", c.statistics, 0 };
        const float rating = skater_rating(entry, c.margin, winner);
        EXPECT_EQ(rating, c.want) << c.want;
        EXPECT_NEAR(rating, c.real, 1e-5);
    }
}

TEST(SkaterRating, GetsNoWinnersFactorWhenNoGoalieWon)
{
    SkaterEntry entry { "S", "ASH", {}, 0 };
    entry.statistics[skater_stat::GLS] = 1;
    EXPECT_EQ(skater_rating(entry, 1, std::nullopt), 5.96f);
    EXPECT_EQ(skater_rating(entry, 1, std::string("ASHX")), 5.96f);
}

TEST(WinningTeam, IsTheLastGoalieWithAWin)
{
    std::array<std::int16_t, goalie_stat::COUNT> won {};
    won[goalie_stat::W] = 1;
    std::array<std::int16_t, goalie_stat::COUNT> other {};
    other[goalie_stat::W] = 2;
    EXPECT_EQ(winning_team({ goalie("A", "ASH", won), goalie("B", "BRK", won) }), "BRK");
    EXPECT_EQ(winning_team({ goalie("A", "ASH", won), goalie("B", "BRK", other) }), "ASH");
    EXPECT_EQ(winning_team({ goalie("A", "ASH", other) }), std::nullopt);
    EXPECT_EQ(winning_team({}), std::nullopt);
}

TEST(GoalMargin, IsTheDifferenceOfTheTwoSidesAndAtLeastOne)
{
    auto against = [](int goals) {
        std::array<std::int16_t, goalie_stat::COUNT> statistics {};
        statistics[goalie_stat::GA] = static_cast<std::int16_t>(goals);
        return goalie("G", "ASH", statistics);
    };
    EXPECT_EQ(goal_margin({ against(2), against(1), against(0), against(0) }), 3);
    EXPECT_EQ(goal_margin({ against(0), against(1), against(4), against(0) }), 3);
    EXPECT_EQ(goal_margin({ against(0), against(0), against(0), against(0) }), 1);
    EXPECT_EQ(goal_margin({ against(2), against(0), against(2) }), 1);
    EXPECT_EQ(goal_margin({ against(3) }), 3);
    EXPECT_EQ(goal_margin({}), 1);
    // 16-bit arithmetic, as the game has it: -32768 stays -32768.
    EXPECT_EQ(goal_margin({ against(-32768), against(0), against(0), against(0) }), -32768);
}

namespace {

std::vector<std::string> star_names(const Stars& stars)
{
    std::vector<std::string> names;
    for (const Star& star : stars)
        names.push_back(star.taken ? star.display_name : "-");
    return names;
}

using Names = std::vector<std::string>;

GamePlayers game_of(std::vector<float> skater_ratings, std::vector<float> goalie_ratings)
{
    GamePlayers players;
    for (std::size_t i = 0; i < skater_ratings.size(); ++i)
        players.skaters.push_back(skater("S" + std::to_string(i + 1), "ASH", skater_ratings[i]));
    for (std::size_t i = 0; i < goalie_ratings.size(); ++i)
        players.goalies.push_back(
            goalie("G" + std::to_string(i + 1), "BRK", {}, goalie_ratings[i]));
    return players;
}

} // namespace

TEST(SelectStars, TakesTheThreeBestSkatersInOrder)
{
    EXPECT_EQ(star_names(select_stars(game_of({ 1, 5, 3, 4, 2, 6 }, { 0, 0, 0, 0 }))),
        (Names { "S6", "S2", "S4" }));
    EXPECT_EQ(star_names(select_stars(game_of({ -3, -1, -2 }, {}))), (Names { "S2", "S3", "S1" }));
}

TEST(SelectStars, GivesEqualRatingsToTheLowerNumbersAndSkatersBeforeGoalies)
{
    EXPECT_EQ(star_names(select_stars(game_of({ 1, 9, 9, 9, 9 }, { 9, 0, 0, 0 }))),
        (Names { "S2", "S3", "S4" }));
    EXPECT_EQ(star_names(select_stars(game_of({ 2, 9, 2, 2 }, { 0, 0, 2, 0 }))),
        (Names { "S2", "S1", "S3" }));
}

TEST(SelectStars, InsertsGoaliesAgainstTheScoresAsTheyStand)
{
    // Above the first star: the first and second move down.
    EXPECT_EQ(star_names(select_stars(game_of({ 3, 2, 1 }, { 4, 0, 0, 0 }))),
        (Names { "G1", "S1", "S2" }));
    // Between: the second moves down; a later goalie compares with the new places.
    EXPECT_EQ(star_names(select_stars(game_of({ 3, 2, 1 }, { 2.5f, 2.7f, 0, 1.5f }))),
        (Names { "S1", "G2", "G1" }));
    // A goalie who did not play rates 0 and stars only over negative ratings.
    EXPECT_EQ(star_names(select_stars(game_of({ 3, -2, -1 }, { 0, -5, 0, 0 }))),
        (Names { "S1", "G1", "G3" }));
}

TEST(SelectStars, LeavesPlacesEmptyWhenTheGameHasTooFewPlayers)
{
    EXPECT_EQ(star_names(select_stars(game_of({}, {}))), (Names { "-", "-", "-" }));
    EXPECT_EQ(star_names(select_stars(game_of({ 1 }, {}))), (Names { "S1", "-", "-" }));
    EXPECT_EQ(star_names(select_stars(game_of({ 1, 2 }, {}))), (Names { "S2", "S1", "-" }));
    EXPECT_EQ(star_names(select_stars(game_of({}, { 1, 3 }))), (Names { "G2", "G1", "-" }));
    EXPECT_EQ(star_names(select_stars(game_of({ 1 }, { -1 }))), (Names { "S1", "G1", "-" }));
}

TEST(StarText, SplitsTheLastThreeCharactersOffAsTheTeam)
{
    struct Case {
        const char* name;
        const char* team;
        const char* want_team;
        const char* want_name;
    };
    const Case cases[] = {
        { "Marlow, Kit", "ASH", "ASH", "Marlow, Kit" },
        { "Marlow, Kit", "AS", "tAS", "Marlow, Ki" },
        { "Marlow, Kit", "ASHX", "SHX", "Marlow, KitA" },
        { ", ", "", ", ", "" },
        { "", "AB", "AB", "" },
        { ", ", "A", ", A", "" },
    };
    for (const Case& c : cases) {
        const StarText text = star_text(Star { true, c.name, c.team });
        EXPECT_EQ(text.team, c.want_team) << c.name << c.team;
        EXPECT_EQ(text.name, c.want_name) << c.name << c.team;
    }
}
