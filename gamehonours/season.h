// A season of saved games summed up player by player: his games, stars, ratings and the sums of
// his figures. A player is his name and team code as the reports show them (star_text), as a
// skater or as a goalie; one who changes team has a row for each team.
#pragma once

#include "players.h"
#include "record_layout.h"
#include "star_rating.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class PlayerKind { skater, goalie };

// What a season's games add up to for one player.
struct SeasonFigures {
    int games_played = 0; // the games in which his MIN (a goalie's MINS) is above 0
    std::array<int, 3> stars {}; // how often he was the first, the second and the third star
    double rating_sum = 0; // of the games played
    bool has_best = false;
    float best = 0; // the best rating of a game played, and the first game that has it
    int best_game = 0;
    // The season's sum of each figure, in SKATER_LABELS or GOALIE_LABELS order.
    std::array<std::int64_t, skater_stat::COUNT> sums {};

    int star_points() const { return 3 * stars[0] + 2 * stars[1] + stars[2]; }
    // The rating over the games played, as a single-precision value; none when he played none.
    std::optional<float> average() const;
};

struct SeasonRow : SeasonFigures {
    PlayerKind kind = PlayerKind::skater;
    std::string name; // as shown, code page 437
    std::string team; // as shown
};

// A player's key: his kind and his name and team code joined, which is the text that the reports
// split into the name and the team shown, so that it keys him as they show him.
constexpr std::size_t PLAYER_KEY_SIZE = 1 + 2 * NAME_WIDTH + 2 + TEAM_CODE_WIDTH;

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const
    {
        return std::hash<std::string_view> {}(key);
    }
};

// Rows being summed, each player once, in the order in which he first came.
struct SeasonTable {
    std::vector<SeasonRow> rows;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index; // by key
};

// A few games summed player by player in memory that stays from one use to the next: games are
// summed in parts by several threads, and a part that holds no text of its own is added to the
// season without a text made or freed but for a new player's.
struct SeasonPart {
    struct Player {
        std::array<char, PLAYER_KEY_SIZE> key {};
        std::size_t key_length = 0;
        std::size_t hash = 0;
        SeasonFigures figures;

        std::string_view key_text() const { return std::string_view(key.data(), key_length); }
    };
    std::vector<Player> players; // in the order in which they first came
    std::vector<std::int32_t> places; // players' indexes by hash; -1 for none
};

// Adds game `game` (from 1) of rated players and their stars to the part. A slot with neither
// name nor team code holds nobody and is left out.
void add_game(SeasonPart& part, int game, const GamePlayers& players, const Stars& stars);
// Adds a part of later games to the table, and empties the part but keeps its memory.
void add_part(SeasonTable& table, SeasonPart& part);

// Whether `a` comes before `b` in the season's order: by star points and then the average rating,
// highest first (a player without games played after all who have one), then by name and team
// code.
bool ranks_before(const SeasonRow& a, const SeasonRow& b);

// Takes the rows of one kind out of the table, in the season's order.
std::vector<SeasonRow> take_rows(SeasonTable& table, PlayerKind kind);
