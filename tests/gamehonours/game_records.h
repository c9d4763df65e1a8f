// Saved-game records built byte by byte for the gamehonours tests.
#pragma once

#include "players.h"
#include "record_layout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A record of zero bytes with the description and the two team names of the list.
Bytes list_record(std::string_view description, std::string_view first_1, std::string_view first_2,
    std::string_view second_1, std::string_view second_2);

// Copies the text into the record as it stands, no padding.
void put_text(Bytes& record, std::size_t at, std::string_view text);
void put_i16(Bytes& record, std::size_t at, int value);
void put_byte(Bytes& record, std::size_t at, int value);
// The offset of player slot j (0 to 39) in a record.
std::size_t slot_at(int j);

// A player as a test writes it into a slot: the statistics in label order.
struct TestPlayer {
    std::string name_1;
    std::string name_2;
    std::string team;
    std::vector<int> statistics; // SKATER_LABELS or GOALIE_LABELS order; missing ones are 0
};

void put_skater(Bytes& record, int j, const TestPlayer& player);
void put_goalie(Bytes& record, int j, const TestPlayer& player);

// A game of four goalies (slots 0, 1 for ASH, 20, 21 for BRK) and 36 skaters named "S.Skater<n>"
// / "Sam", all with zero statistics and with ASH's first goalie the winner.
Bytes plain_game(std::string_view description);

// The records one after another, as a saved-game file holds them.
std::string file_of(const std::vector<Bytes>& records);
