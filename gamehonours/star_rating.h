// Rating a game's players from their box-score statistics and choosing the three stars.
#pragma once

#include "players.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct Star {
    bool taken = false; // false when the game had too few players for this place
    std::string display_name;
    std::string team_code;
    float rating = 0; // the rating that won the place
};

// Places 1, 2 and 3: the first, second and third star.
using Stars = std::array<Star, 3>;

// The team code of the last goalie with W = 1, if any has it.
std::optional<std::string> winning_team(const std::vector<GoalieEntry>& goalies);
// |GA of goalies 1 and 2 - GA of goalies 3 and 4| in 16-bit arithmetic, a missing goalie's GA
// counting 0; 1 when the difference is 0.
std::int16_t goal_margin(const std::vector<GoalieEntry>& goalies);

float goalie_rating(const GoalieEntry& goalie);
float skater_rating(
    const SkaterEntry& skater, std::int16_t margin, const std::optional<std::string>& winner);
// Sets the rating of every player of the game.
void rate_players(GamePlayers& players);

// The three best rated, skaters placed before goalies; on equal ratings the player placed first
// keeps the higher place.
Stars select_stars(const GamePlayers& players);
