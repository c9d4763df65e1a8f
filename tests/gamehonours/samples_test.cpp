// The invented GAMEFILE.DAT of the sample folder holds what its games promise.
#include "game_file.h"
#include "run_program.h"
#include "samples.h"
#include "star_rating.h"

#include <gtest/gtest.h>

namespace {

// Reads game n, counted from 1, and rates its players in place, so the entries returned already
// carry the ratings that select_stars and the tie search compare.
GamePlayers players_of(const std::string& path, int n)
{
    SavedGameRecord record;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and so cannot
    // stand in a function that returns one.
    EXPECT_EQ(read_saved_game(path, static_cast<std::int16_t>(n), record), GameFileResult::ok);
    GamePlayers players = read_players(record, false);
    rate_players(players);
    return players;
}

} // namespace

TEST(GamehonoursSamples, HoldPlausibleGamesWithATieAndAGoallessDraw)
{
    ScratchDirectory scratch;
    ASSERT_EQ(write_gamehonours_samples(scratch.path().string()), 0);
    const std::string path = (scratch / "GAMEFILE.DAT").string();
    std::int16_t count = 0;
    ASSERT_EQ(count_games(path, count), GameFileResult::ok);
    ASSERT_EQ(count, 12);

    bool seen_tie = false;
    bool seen_goalless = false;
    for (int n = 1; n <= count; ++n) {
        const GamePlayers players = players_of(path, n);
        // Fatal, because the indexes below rely on it: 36 skaters keep i / 18 at 0 or 1, and
        // goalies[3] needs four goalies.
        ASSERT_EQ(players.skaters.size(), 36u);
        ASSERT_EQ(players.goalies.size(), 4u);
        int goals[2] = {};
        // The first 18 skaters are one side, the rest the other: i = 17 adds to goals[0], i = 18
        // to goals[1].
        for (std::size_t i = 0; i < players.skaters.size(); ++i)
            goals[i / 18] += players.skaters[i].statistics[skater_stat::GLS];
        const auto& goalies = players.goalies;
        // One side's goals must equal those let in by the other side's two goalies, hence goals[0]
        // against goalies 2 and 3.
        EXPECT_EQ(goals[0],
            goalies[2].statistics[goalie_stat::GA] + goalies[3].statistics[goalie_stat::GA])
            << n;
        EXPECT_EQ(goals[1],
            goalies[0].statistics[goalie_stat::GA] + goalies[1].statistics[goalie_stat::GA])
            << n;
        for (const GoalieEntry& goalie : goalies)
            EXPECT_EQ(goalie.team_code.size(), 3u);

        const Stars stars = select_stars(players);
        // A tie counts only between neighbouring stars, first with second or second with third,
        // and only when two different skaters bear those names with exactly equal ratings.
        for (std::size_t place = 0; place + 1 < stars.size(); ++place) {
            for (const SkaterEntry& a : players.skaters) {
                for (const SkaterEntry& b : players.skaters) {
                    if (&a != &b && a.display_name == stars[place].display_name
                        && b.display_name == stars[place + 1].display_name && a.rating == b.rating)
                        seen_tie = true;
                }
            }
        }
        if (goals[0] == 0 && goals[1] == 0) {
            seen_goalless = true;
            EXPECT_EQ(winning_team(goalies), std::nullopt);
        }
    }
    EXPECT_TRUE(seen_tie);
    EXPECT_TRUE(seen_goalless);
}
