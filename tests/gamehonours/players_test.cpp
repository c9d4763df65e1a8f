// Taking the players out of the forty slots of a saved game.
#include "game_records.h"
#include "players.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies exactly RECORD_SIZE bytes, so `bytes` must hold at least that many. The record keeps its
// own copy, and the caller may change or drop `bytes` afterwards.
SavedGameRecord record_of(const Bytes& bytes)
{
    SavedGameRecord record;
    std::memcpy(record.bytes.data(), bytes.data(), RECORD_SIZE);
    return record;
}

} // namespace

TEST(ReadPlayers, DecodesASkaterSlotFromItsBytes)
{
    // Every other slot stays zero, and a zero position byte is not 'G', so all forty slots count
    // as skaters and the list stops at 36.
    Bytes bytes(RECORD_SIZE, 0);
    const std::size_t slot = slot_at(3);
    put_text(bytes, slot + 0, "K.Marlow       ");
    put_text(bytes, slot + 15, "Kit");
    put_text(bytes, slot + 208, "ASH  ");
    put_text(bytes, slot + 213, "F");
    // These fields are one unsigned byte each: an AST of 255 must not come out as -1.
    const std::pair<std::size_t, std::uint8_t> statistics[] = {
        { 259, 2 }, { 260, 255 }, // GLS, AST: bytes
        { 270, 1 }, { 271, 3 }, { 272, 4 }, { 273, 5 }, // PPG, SHG, GWG, GTG
    };
    for (const auto& [at, value] : statistics)
        bytes[slot + at] = value;
    // The wider fields are stored low byte first. For HITS, 0x00 then 0x01 is 0 + 1 * 256 = 256,
    // and for +/-, 0xFE then 0xFF is 0xFFFE, which is -2 as a signed 16-bit number.
    bytes[slot + 264] = 0x09, bytes[slot + 265] = 0x00; // SHOTS 9
    bytes[slot + 266] = 0x0C, bytes[slot + 268] = 0x07; // FOW 12, FOL 7
    bytes[slot + 274] = 0xFE, bytes[slot + 275] = 0xFF; // +/- -2
    bytes[slot + 276] = 0x0E, bytes[slot + 277] = 0x00; // PIM 14
    bytes[slot + 278] = 0x16, bytes[slot + 279] = 0x00; // MIN 22
    bytes[slot + 288] = 0x05, bytes[slot + 290] = 0x02; // PC 5, PI 2
    bytes[slot + 292] = 0x03, bytes[slot + 294] = 0x01; // CW 3, CL 1
    bytes[slot + 302] = 0x00, bytes[slot + 303] = 0x01; // HITS 256
    // This byte follows AST, so reading AST as two bytes would give 0x77FF instead of 255.
    bytes[slot + 261] = 0x77; // not read

    const GamePlayers players = read_players(record_of(bytes), false);
    ASSERT_EQ(players.skaters.size(), 36u);
    ASSERT_EQ(players.goalies.size(), 0u);
    const SkaterEntry& skater = players.skaters[3];
    EXPECT_EQ(skater.display_name, "Marlow, Kit");
    EXPECT_EQ(skater.team_code, "ASH");
    // The order is that of the statistics array, not of the offsets: HITS, from byte 302, comes
    // before CW, from byte 292, and PC and PI come last.
    const std::array<std::int16_t, skater_stat::COUNT> want
        = { 2, 255, 9, 12, 7, 1, 3, 4, 5, -2, 14, 22, 256, 3, 1, 5, 2 };
    EXPECT_EQ(skater.statistics, want);
    // An empty slot is kept as a skater whose name is the separator alone, so later skaters keep
    // their positions.
    EXPECT_EQ(players.skaters[0].display_name, ", ");
}

TEST(ReadPlayers, DecodesAGoalieSlotFromItsBytes)
{
    Bytes bytes(RECORD_SIZE, 0);
    const std::size_t slot = slot_at(0);
    put_text(bytes, slot + 0, "Ruddock        ");
    put_text(bytes, slot + 15, "Gil            ");
    // The team code ends in zeros here and in spaces in the skater's test; both must be trimmed to
    // three letters.
    put_text(bytes, slot + 208, "BRK\0\0");
    put_text(bytes, slot + 213, "G");
    bytes[slot + 260] = 1; // AST
    bytes[slot + 306] = 0x1E, bytes[slot + 307] = 0x00; // SAVES 30
    bytes[slot + 308] = 0x02, bytes[slot + 309] = 0x00; // GA 2
    bytes[slot + 315] = 1, bytes[slot + 316] = 2, bytes[slot + 317] = 3; // W, L, T
    bytes[slot + 318] = 4, bytes[slot + 319] = 5; // EN, SO
    bytes[slot + 278] = 0x3C, bytes[slot + 279] = 0x00; // MINS 60

    const GamePlayers players = read_players(record_of(bytes), false);
    ASSERT_EQ(players.goalies.size(), 1u);
    const GoalieEntry& goalie = players.goalies[0];
    EXPECT_EQ(goalie.display_name, "Ruddock, Gil");
    EXPECT_EQ(goalie.team_code, "BRK");
    // SO comes before MINS and EN, and L and T come last, away from W.
    const std::array<std::int16_t, goalie_stat::COUNT> want = { 1, 30, 2, 1, 5, 60, 4, 2, 3 };
    EXPECT_EQ(goalie.statistics, want);
}

TEST(ReadPlayers, UsesTheNameAfterTheFirstDot)
{
    struct Case {
        const char* name_1;
        const char* want;
    };
    // Only the first dot splits the name, a dot at the end leaves nothing after it, and spaces are
    // trimmed from the end but not from the start.
    const Case cases[] = {
        { "K.Marlow", "Marlow, Kit" },
        { "Dr.K.Marlow", "K.Marlow, Kit" },
        { "Marlow.", ", Kit" },
        { " Marlow  ", " Marlow, Kit" },
    };
    for (const Case& c : cases) {
        Bytes bytes = plain_game("");
        // Blanks the whole field first, so that no character of the name from plain_game is left
        // behind a shorter one.
        put_text(bytes, slot_at(2), std::string(NAME_WIDTH, ' '));
        put_text(bytes, slot_at(2), c.name_1);
        put_text(bytes, slot_at(2) + NAME_2_AT, "Kit            ");
        // Slots 0 and 1 hold goalies in plain_game, so slot 2 is the first skater.
        EXPECT_EQ(read_players(record_of(bytes), false).skaters[0].display_name, c.want)
            << c.name_1;
    }
}

TEST(ReadPlayers, KeepsTheFirstFourGoaliesAndTheFirstThirtySixSkaters)
{
    Bytes bytes = plain_game("");
    // With these two there are six goalies. The list fills up from slots 0, 1, 5 and 6, and the
    // two later ones are dropped rather than listed as skaters: 40 - 6 = 34.
    for (int j : { 5, 6 })
        put_byte(bytes, slot_at(j) + POSITION_AT, 'G');
    put_byte(bytes, slot_at(7) + POSITION_AT, 'g'); // only an upper-case G marks a goalie
    GamePlayers players = read_players(record_of(bytes), false);
    ASSERT_EQ(players.goalies.size(), 4u);
    EXPECT_EQ(players.goalies[2].display_name, "Skater4, Sam");
    EXPECT_EQ(players.goalies[3].display_name, "Skater5, Sam");
    EXPECT_EQ(players.skaters.size(), 34u);
}
