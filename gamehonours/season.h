// A season of saved games summed up player by player: his games, stars, ratings and the sums of
// his figures. A player is his name and team code as the reports show them (star_text), as a
// skater or as a goalie; one who changes team has a row for each team.
#pragma once

#include "players.h"
#include "star_rating.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

enum class PlayerKind { skater, goalie };

struct SeasonRow {
    PlayerKind kind = PlayerKind::skater;
    std::string name; // as shown, code page 437
    std::string team; // as shown
    int games_played = 0; // the games in which his MIN (a goalie's MINS) is above 0
    std::array<int, 3> stars {}; // how often he was the first, the second and the third star
    double rating_sum = 0; // of the games played, in the order of the games
    bool has_best = false;
    float best = 0; // the best rating of a game played, and the first game that has it
    int best_game = 0;
    // The season's sum of each figure, in SKATER_LABELS or GOALIE_LABELS order.
    std::array<std::int64_t, skater_stat::COUNT> sums {};

    int star_points() const { return 3 * stars[0] + 2 * stars[1] + stars[2]; }
    // The rating over the games played, as a single-precision value; none when he played none.
    std::optional<float> average() const;
};

// Rows being summed, each player once, in the order in which he first came.
struct SeasonTable {
    std::vector<SeasonRow> rows;
    std::unordered_map<std::string, std::size_t> index; // by kind and joined name and team code
};

// Adds game `game` (from 1) of rated players and their stars to the table. A slot with neither
// name nor team code holds nobody and is left out.
void add_game(SeasonTable& table, int game, const GamePlayers& players, const Stars& stars);
// Adds a table of later games to one of earlier games.
void add_table(SeasonTable& table, SeasonTable&& later);

// Takes the rows of one kind out of the table, ordered by star points and then the average rating,
// highest first (a player without games played after all who have one), then by name and team
// code.
std::vector<SeasonRow> take_rows(SeasonTable& table, PlayerKind kind);
