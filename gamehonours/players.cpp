// Reading the player slots of a saved game.
#include "players.h"

#include "console.h"
#include "dialogue.h"
#include "little_endian.h"

namespace {

// Where one statistic lies inside a player slot, and how wide it is.
struct StatisticField {
    std::size_t at;
    bool is_byte; // an unsigned byte, otherwise a signed 16-bit number
};

// Entry i fills statistics[i] and is shown under SKATER_LABELS[i], so the order must be that of
// skater_stat, not that of the offsets. Swapped entries would still compile and put values under
// wrong names; a missing one would leave a zeroed entry that reads the start of the name field.
constexpr StatisticField SKATER_FIELDS[skater_stat::COUNT]
    = { { GLS_AT, true }, { AST_AT, true }, { SHOTS_AT, false }, { FOW_AT, false },
          { FOL_AT, false }, { PPG_AT, true }, { SHG_AT, true }, { GWG_AT, true }, { GTG_AT, true },
          { PLUS_MINUS_AT, false }, { PIM_AT, false }, { MIN_AT, false }, { HITS_AT, false },
          { CW_AT, false }, { CL_AT, false }, { PC_AT, false }, { PI_AT, false } };
// Kept in the order of goalie_stat in the same way. Goalies share the slot layout with skaters, so
// AST and MIN are read from the same offsets for both.
constexpr StatisticField GOALIE_FIELDS[goalie_stat::COUNT]
    = { { AST_AT, true }, { SAVES_AT, false }, { GA_AT, false }, { W_AT, true }, { SO_AT, true },
          { MIN_AT, false }, { EN_AT, true }, { L_AT, true }, { T_AT, true } };

// N is deduced from the table, so the result has exactly one value for each field.
template <std::size_t N>
std::array<std::int16_t, N> read_statistics(
    const std::uint8_t* slot, const StatisticField (&fields)[N])
{
    std::array<std::int16_t, N> values {};
    for (std::size_t i = 0; i < N; ++i) {
        const std::uint8_t* at = slot + fields[i].at;
        // The byte is widened as unsigned: 200 stays 200 and does not become -56. The 16-bit
        // fields can be negative, as plus/minus needs.
        values[i] = fields[i].is_byte ? static_cast<std::int16_t>(*at) : read_i16le(at);
    }
    return values;
}

// Name field 1 may carry a prefix such as an initial and a "."; only what follows it is the name.
std::string display_name(const std::uint8_t* slot)
{
    std::string name = trim_field(slot + NAME_1_AT, NAME_WIDTH);
    // Only the first dot counts: "J.ST.LOUIS" becomes "ST.LOUIS". A name without a dot is kept
    // whole.
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(0, dot + 1);
    return name + ", " + trim_field(slot + NAME_2_AT, NAME_WIDTH);
}

// Values and labels share N, so a skater's numbers with a goalie's labels do not compile.
template <std::size_t N>
void show_statistics(const std::array<std::int16_t, N>& values, const char* const (&labels)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        out_text(labels[i]);
        out_text("=");
        write_line(signed_number_text(values[i]));
    }
    write_line("PRESS A KEY");
    wait_key();
}

void show_player_heading(const std::string& name, const std::string& team, char position)
{
    clear_screen();
    out_text(name);
    out_text(" ON TEAM ");
    out_text(team);
    out_text(", POS=");
    // A single char has no terminating zero, so it is passed as a view of length 1.
    write_line(std::string_view(&position, 1));
}

} // namespace

GamePlayers read_players(const SavedGameRecord& record, bool check_mode)
{
    return read_players(record.bytes.data(), check_mode);
}

GamePlayers read_players(const std::uint8_t* record, bool check_mode)
{
    GamePlayers players;
    // A stop at a screen of check mode leaves that screen the last one.
    for (int j = 0; j < PLAYER_SLOTS && !console_stopped(); ++j) {
        const std::uint8_t* slot
            = record + PLAYER_SLOTS_AT + static_cast<std::size_t>(j) * PLAYER_SLOT_SIZE;
        const std::string name = display_name(slot);
        const std::string team = trim_field(slot + TEAM_CODE_AT, TEAM_CODE_WIDTH);
        const char position = static_cast<char>(slot[POSITION_AT]);
        if (check_mode)
            show_player_heading(name, team, position);
        // Every code other than "G" makes a skater, a blank or unknown one included.
        if (position == GOALIE_POSITION) {
            GoalieEntry goalie { name, team, read_statistics(slot, GOALIE_FIELDS), 0 };
            if (check_mode)
                show_statistics(goalie.statistics, GOALIE_LABELS);
            // The limit is applied after the screen is shown, so in check mode a fifth goalie is
            // seen but not kept. It does not become a skater either: five goalies and 35 skaters
            // give 39 players.
            if (players.goalies.size() < MAX_GOALIES)
                players.goalies.push_back(std::move(goalie));
        } else {
            SkaterEntry skater { name, team, read_statistics(slot, SKATER_FIELDS), 0 };
            if (check_mode)
                show_statistics(skater.statistics, SKATER_LABELS);
            // Matters when a record has fewer than four goalies: with none, 40 skaters are read
            // and those of the last four slots are dropped.
            if (players.skaters.size() < MAX_SKATERS)
                players.skaters.push_back(std::move(skater));
        }
    }
    // After a stop in check mode the lists hold only the slots up to the one on the screen, so
    // they can be incomplete.
    return players;
}
