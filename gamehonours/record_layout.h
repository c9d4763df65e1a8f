// Where gamehonours finds things in a saved game of the hockey game's saved-game file. The file is
// nothing but these 19,796-byte records laid end to end: no header, no count, no check value.
#pragma once

#include <cstddef>

// Record layout (offsets from the start of the record):
//     0   40  game description, text
//    40 4528  game block (not read)
//  4568  574  first team block: the home team
//  5142  574  second team block: the visiting team
//  5716  350  player slot j at 5716 + 350 * j, j = 0 to 39
// 19716   80  trailing bytes (not read)
// A team block holds its name in two 13-byte texts, at 0 and 21.
constexpr std::size_t RECORD_SIZE = 19796;
constexpr std::size_t DESCRIPTION_AT = 0;
constexpr std::size_t DESCRIPTION_WIDTH = 40;
constexpr std::size_t GAME_BLOCK_AT = DESCRIPTION_AT + DESCRIPTION_WIDTH;
constexpr std::size_t GAME_BLOCK_SIZE = 4528;
constexpr std::size_t FIRST_TEAM_AT = GAME_BLOCK_AT + GAME_BLOCK_SIZE;
constexpr std::size_t TEAM_BLOCK_SIZE = 574;
constexpr std::size_t SECOND_TEAM_AT = FIRST_TEAM_AT + TEAM_BLOCK_SIZE;
constexpr std::size_t TEAM_NAME_1_AT = 0;
constexpr std::size_t TEAM_NAME_2_AT = 21;
constexpr std::size_t TEAM_NAME_WIDTH = 13;
constexpr std::size_t PLAYER_SLOTS_AT = SECOND_TEAM_AT + TEAM_BLOCK_SIZE;
constexpr std::size_t PLAYER_SLOT_SIZE = 350;
constexpr int PLAYER_SLOTS = 40;
constexpr std::size_t TRAILING_AT = PLAYER_SLOTS_AT + PLAYER_SLOTS * PLAYER_SLOT_SIZE;
constexpr std::size_t TRAILING_SIZE = RECORD_SIZE - TRAILING_AT;
static_assert(GAME_BLOCK_AT == 40 && FIRST_TEAM_AT == 4568 && SECOND_TEAM_AT == 5142
    && PLAYER_SLOTS_AT == 5716 && TRAILING_AT == 19716 && TRAILING_SIZE == 80);
// The game list needs only the bytes before the end of the second team's name.
constexpr std::size_t LIST_BYTES = SECOND_TEAM_AT + TEAM_NAME_2_AT + TEAM_NAME_WIDTH;

// Player slot layout (offsets inside the slot). Bytes are unsigned, int16 signed little-endian.
//     0  15  name field 1, text (may hold an initial and a "." before the name)
//    15  15  name field 2, text
//   208   5  team code, text
//   213   1  position code: "G" marks a goalie
//   259 byte GLS      260 byte AST      264 int16 SHOTS   266 int16 FOW     268 int16 FOL
//   270 byte PPG      271 byte SHG      272 byte GWG      273 byte GTG      274 int16 +/-
//   276 int16 PIM     278 int16 MIN (goalies: MINS)       288 int16 PC      290 int16 PI
//   292 int16 CW      294 int16 CL      302 int16 HITS    306 int16 SAVES   308 int16 GA
//   315 byte W        316 byte L        317 byte T        318 byte EN       319 byte SO
constexpr std::size_t NAME_1_AT = 0;
constexpr std::size_t NAME_2_AT = 15;
constexpr std::size_t NAME_WIDTH = 15;
constexpr std::size_t TEAM_CODE_AT = 208;
constexpr std::size_t TEAM_CODE_WIDTH = 5;
constexpr std::size_t POSITION_AT = 213;
constexpr std::size_t GLS_AT = 259; // byte
constexpr std::size_t AST_AT = 260; // byte
constexpr std::size_t SHOTS_AT = 264;
constexpr std::size_t FOW_AT = 266;
constexpr std::size_t FOL_AT = 268;
constexpr std::size_t PPG_AT = 270; // byte
constexpr std::size_t SHG_AT = 271; // byte
constexpr std::size_t GWG_AT = 272; // byte
constexpr std::size_t GTG_AT = 273; // byte
constexpr std::size_t PLUS_MINUS_AT = 274;
constexpr std::size_t PIM_AT = 276;
constexpr std::size_t MIN_AT = 278;
constexpr std::size_t PC_AT = 288;
constexpr std::size_t PI_AT = 290;
constexpr std::size_t CW_AT = 292;
constexpr std::size_t CL_AT = 294;
constexpr std::size_t HITS_AT = 302;
constexpr std::size_t SAVES_AT = 306;
constexpr std::size_t GA_AT = 308;
constexpr std::size_t W_AT = 315; // byte
constexpr std::size_t L_AT = 316; // byte
constexpr std::size_t T_AT = 317; // byte
constexpr std::size_t EN_AT = 318; // byte
constexpr std::size_t SO_AT = 319; // byte
static_assert(SO_AT + 1 <= PLAYER_SLOT_SIZE);

constexpr char GOALIE_POSITION = 'G';
