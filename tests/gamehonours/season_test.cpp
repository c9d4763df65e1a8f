// Summing a season: parts of games added up give what one part of every game gives, the first game
// of a best rating, a row per team, nobody for a blank slot, and the season's order.
#include "season.h"

#include <gtest/gtest.h>

namespace {

SkaterEntry skater(const std::string& name, const std::string& team, int minutes, float rating)
{
    SkaterEntry entry { name, team, {}, rating };
    entry.statistics[skater_stat::MIN] = static_cast<std::int16_t>(minutes);
    entry.statistics[skater_stat::GLS] = 1;
    return entry;
}

Star star_of(const SkaterEntry& entry)
{
    return Star { true, entry.display_name, entry.team_code, entry.rating };
}

// Game g: Ash plays for ASH in every game, with 5 in games 1 and 3; Birch moves from ASH to BRK
// after game 2; Cole never plays; a blank slot. Ash is the first star of each game.
GamePlayers game(int g)
{
    GamePlayers players;
    players.skaters = { skater("Ash, A", "ASH", 20, g == 2 ? 3.0f : 5.0f),
        skater("Birch, B", g <= 2 ? "ASH" : "BRK", 10, 0.1f * static_cast<float>(g)),
        skater("Cole, C", "ASH", 0, 0), skater(", ", "", 0, 0) };
    return players;
}

Stars stars_of(const GamePlayers& players)
{
    return { star_of(players.skaters[0]), star_of(players.skaters[1]), Star {} };
}

std::vector<SeasonRow> season_of(const std::vector<std::vector<int>>& parts)
{
    SeasonTable table;
    SeasonPart part;
    for (const std::vector<int>& games : parts) {
        for (const int g : games)
            add_game(part, g, game(g), stars_of(game(g)));
        add_part(table, part);
    }
    return take_rows(table, PlayerKind::skater);
}

} // namespace

TEST(Season, SumsPartsOfGamesAsOnePartOfEveryGame)
{
    const std::vector<SeasonRow> whole = season_of({ { 1, 2, 3, 4 } });
    for (const std::vector<std::vector<int>>& parts :
        { std::vector<std::vector<int>> { { 1 }, { 2, 3 }, { 4 } }, { { 1, 2 }, { 3, 4 } } }) {
        const std::vector<SeasonRow> split = season_of(parts);
        ASSERT_EQ(split.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(whole[i].name + " " + whole[i].team);
            EXPECT_EQ(split[i].name, whole[i].name);
            EXPECT_EQ(split[i].team, whole[i].team);
            EXPECT_EQ(split[i].games_played, whole[i].games_played);
            EXPECT_EQ(split[i].stars, whole[i].stars);
            EXPECT_EQ(split[i].rating_sum, whole[i].rating_sum);
            EXPECT_EQ(split[i].best_game, whole[i].best_game);
            EXPECT_EQ(split[i].sums, whole[i].sums);
        }
    }
}

TEST(Season, KeysByNameAndTeamAndOrdersByPointsThenAverage)
{
    const std::vector<SeasonRow> rows = season_of({ { 1, 2 }, { 3, 4 } });
    ASSERT_EQ(rows.size(), 4u); // the blank slot is nobody
    EXPECT_EQ(rows[0].name, "Ash, A");
    EXPECT_EQ(rows[0].star_points(), 12);
    EXPECT_EQ(rows[0].games_played, 4);
    EXPECT_EQ(rows[0].best, 5.0f);
    EXPECT_EQ(rows[0].best_game, 1); // game 3 has the same, later
    EXPECT_EQ(rows[0].average(), std::optional<float>(4.5f));
    EXPECT_EQ(rows[0].sums[skater_stat::GLS], 4);
    EXPECT_EQ(rows[0].sums[skater_stat::MIN], 80);
    // Birch: second star twice for each team, the better average first; Cole: no games, last.
    EXPECT_EQ(rows[1].name, "Birch, B");
    EXPECT_EQ(rows[1].team, "BRK");
    EXPECT_EQ(rows[1].best_game, 4);
    EXPECT_EQ(rows[2].team, "ASH");
    EXPECT_EQ(rows[2].star_points(), 4);
    EXPECT_EQ(rows[3].name, "Cole, C");
    EXPECT_EQ(rows[3].games_played, 0);
    EXPECT_EQ(rows[3].average(), std::nullopt);
    EXPECT_FALSE(rows[3].has_best);
}
