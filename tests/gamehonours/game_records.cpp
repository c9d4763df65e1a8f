// Saved-game records built byte by byte for the gamehonours tests.
#include "game_records.h"

#include "little_endian.h"

#include <cassert>
#include <cstring>

namespace {

// Entry i is the place of statistic i, so the order must match the skater_stat numbering. An entry
// left out at the end would become 0 and send that value to the start of the slot.
constexpr std::size_t SKATER_OFFSETS[skater_stat::COUNT]
    = { GLS_AT, AST_AT, SHOTS_AT, FOW_AT, FOL_AT, PPG_AT, SHG_AT, GWG_AT, GTG_AT, PLUS_MINUS_AT,
          PIM_AT, MIN_AT, HITS_AT, CW_AT, CL_AT, PC_AT, PI_AT };
// True marks a one-byte field and false a 16-bit one. Nine flags are given; the other eight, from
// PLUS_MINUS_AT on, are false by default.
constexpr bool SKATER_BYTES[skater_stat::COUNT]
    = { true, true, false, false, false, true, true, true, true };
constexpr std::size_t GOALIE_OFFSETS[goalie_stat::COUNT]
    = { AST_AT, SAVES_AT, GA_AT, W_AT, SO_AT, MIN_AT, EN_AT, L_AT, T_AT };
constexpr bool GOALIE_BYTES[goalie_stat::COUNT]
    = { true, false, false, true, true, false, true, true, true };

// Writes one player over whatever the slot holds. Names get no padding or end mark and statistics
// that are not given are not written, so the slot should be all zeros beforehand.
void put_player(Bytes& record, int j, const TestPlayer& player, char position,
    const std::size_t* offsets, const bool* is_byte, std::size_t count)
{
    const std::size_t slot = slot_at(j);
    put_text(record, slot + NAME_1_AT, player.name_1);
    put_text(record, slot + NAME_2_AT, player.name_2);
    put_text(record, slot + TEAM_CODE_AT, player.team);
    put_byte(record, slot + POSITION_AT, position);
    // Keeps the loop inside the two tables, which have count entries each.
    assert(player.statistics.size() <= count);
    for (std::size_t i = 0; i < player.statistics.size(); ++i) {
        if (is_byte[i])
            put_byte(record, slot + offsets[i], player.statistics[i]);
        else
            put_i16(record, slot + offsets[i], player.statistics[i]);
    }
}

} // namespace

Bytes list_record(std::string_view description, std::string_view first_1, std::string_view first_2,
    std::string_view second_1, std::string_view second_2)
{
    // The zero bytes end every text shorter than its field. Widths are not checked, so a longer
    // text runs on into the bytes that follow.
    Bytes record(RECORD_SIZE, 0);
    put_text(record, DESCRIPTION_AT, description);
    put_text(record, FIRST_TEAM_AT + TEAM_NAME_1_AT, first_1);
    put_text(record, FIRST_TEAM_AT + TEAM_NAME_2_AT, first_2);
    put_text(record, SECOND_TEAM_AT + TEAM_NAME_1_AT, second_1);
    put_text(record, SECOND_TEAM_AT + TEAM_NAME_2_AT, second_2);
    return record;
}

void put_text(Bytes& record, std::size_t at, std::string_view text)
{
    assert(at + text.size() <= record.size());
    std::memcpy(record.data() + at, text.data(), text.size());
}

void put_i16(Bytes& record, std::size_t at, int value)
{
    assert(at + 2 <= record.size());
    // The cast keeps the low 16 bits, so only values from -32768 to 32767 come back unchanged.
    write_i16le(record.data() + at, static_cast<std::int16_t>(value));
}

void put_byte(Bytes& record, std::size_t at, int value)
{
    // An offset outside the record throws here, also in builds without assertions.
    record.at(at) = static_cast<std::uint8_t>(value);
}

std::size_t slot_at(int j)
{
    return PLAYER_SLOTS_AT + static_cast<std::size_t>(j) * PLAYER_SLOT_SIZE;
}

void put_skater(Bytes& record, int j, const TestPlayer& player)
{
    put_player(record, j, player, 'F', SKATER_OFFSETS, SKATER_BYTES, skater_stat::COUNT);
}

void put_goalie(Bytes& record, int j, const TestPlayer& player)
{
    put_player(
        record, j, player, GOALIE_POSITION, GOALIE_OFFSETS, GOALIE_BYTES, goalie_stat::COUNT);
}

Bytes plain_game(std::string_view description)
{
    Bytes record = list_record(description, "Ashford", "Foxes", "Brookvale", "Rams");
    // Counts on across both teams: slots 2 to 19 hold skaters 1 to 18, and slots 22 to 39 hold 19
    // to 36. Slot 23 is therefore Skater20.
    int skater = 0;
    for (int j = 0; j < PLAYER_SLOTS; ++j) {
        const std::string team = j < 20 ? "ASH" : "BRK";
        if (j == 0 || j == 1 || j == 20 || j == 21) {
            // Full length, so that the win can be set by its index.
            std::vector<int> statistics(goalie_stat::COUNT, 0);
            statistics[goalie_stat::W] = j == 0 ? 1 : 0;
            put_goalie(record, j, { "G.Keeper" + std::to_string(j), "Gil", team, statistics });
        } else {
            ++skater;
            put_skater(record, j, { "S.Skater" + std::to_string(skater), "Sam", team, {} });
        }
    }
    return record;
}

std::string file_of(const std::vector<Bytes>& records)
{
    std::string bytes;
    for (const Bytes& record : records)
        bytes.append(record.begin(), record.end());
    return bytes;
}
