// The game's two team files, as far as the converter handles them, and the rule that turns a
// version-2 team record into a version-3 one.
//
// Both files are records of a fixed size laid end to end, record 1 a header. The header starts
// with the record count N (int16, the number of the last record in use, the header included);
// records 2 to N hold one team each.
//
// TEAM.DAT, version 2, 574-byte records:
//   header  0    int16   N
//           2    572     not read
//   team    0    574     the team, moved whole
//
// TEAMV3.DAT, version 3, 866-byte records:
//   header  0    int16   N
//           2    16      "ZOVA HOCKEY v3" CR LF, no terminator
//           18   848     zero in a file the converter creates, otherwise left as found
//   team    0    574     the version-2 team record, byte for byte
//           574  292     computer-coach options
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::int16_t TEAM_V2_RECORD_SIZE = 574;
constexpr std::int16_t TEAM_V3_RECORD_SIZE = 866;

constexpr std::size_t COUNT_AT = 0; // int16, in both headers
constexpr std::size_t IDENTIFICATION_AT = 2;
constexpr char IDENTIFICATION[] = "ZOVA HOCKEY v3\r\n";
constexpr std::size_t IDENTIFICATION_SIZE = sizeof IDENTIFICATION - 1;
// What the converter writes of the version-3 header: the count and the identification.
constexpr std::size_t V3_HEADER_FIELDS_SIZE = IDENTIFICATION_AT + IDENTIFICATION_SIZE;

constexpr std::size_t OPTIONS_AT = TEAM_V2_RECORD_SIZE;
constexpr std::size_t OPTIONS_SIZE = TEAM_V3_RECORD_SIZE - OPTIONS_AT;
static_assert(IDENTIFICATION_SIZE == 16 && OPTIONS_SIZE == 292);

// Puts a version-2 team record in front of the options already in the version-3 record.
void build_v3_team(
    const std::uint8_t (&v2)[TEAM_V2_RECORD_SIZE], std::uint8_t (&v3)[TEAM_V3_RECORD_SIZE]);

// The start of the version-3 header: count N, then the identification.
void build_v3_header_fields(std::int16_t count, std::uint8_t (&fields)[V3_HEADER_FIELDS_SIZE]);
