// The forty players of a saved game: skaters and goalies with the statistics that rate them.
#pragma once

#include "game_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Statistics in the order in which they are shown.
namespace skater_stat {
enum : std::size_t {
    GLS,
    AST,
    SHOTS,
    FOW,
    FOL,
    PPG,
    SHG,
    GWG,
    GTG,
    PLUS_MINUS,
    PIM,
    MIN,
    HITS,
    CW,
    CL,
    PC,
    PI,
    COUNT
};
}
namespace goalie_stat {
enum : std::size_t { AST, SAVES, GA, W, SO, MINS, EN, L, T, COUNT };
}

constexpr const char* SKATER_LABELS[skater_stat::COUNT] = { "GLS", "AST", "SHOTS", "FOW", "FOL",
    "PPG", "SHG", "GWG", "GTG", "+/-", "PIM", "MIN", "HITS", "CW", "CL", "PC", "PI" };
constexpr const char* GOALIE_LABELS[goalie_stat::COUNT]
    = { "AST", "SAVES", "GA", "W", "SO", "MINS", "EN", "L", "T" };

// A game has room for this many of each; further ones are left out.
constexpr std::size_t MAX_SKATERS = 36;
constexpr std::size_t MAX_GOALIES = 4;

struct SkaterEntry {
    std::string display_name;
    std::string team_code;
    std::array<std::int16_t, skater_stat::COUNT> statistics {};
    float rating = 0;
};

struct GoalieEntry {
    std::string display_name;
    std::string team_code;
    std::array<std::int16_t, goalie_stat::COUNT> statistics {};
    float rating = 0;
};

struct GamePlayers {
    std::vector<SkaterEntry> skaters; // at most MAX_SKATERS, in slot order
    std::vector<GoalieEntry> goalies; // at most MAX_GOALIES, in slot order
};

// Takes the players from the record's forty slots. With check_mode on, each slot first gets a
// screen of its own data and waits for a key.
GamePlayers read_players(const SavedGameRecord& record, bool check_mode);
// The same from a record's RECORD_SIZE bytes.
GamePlayers read_players(const std::uint8_t* record, bool check_mode);
