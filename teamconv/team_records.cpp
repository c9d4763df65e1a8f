// Version-2 and version-3 team records.
#include "team_records.h"

#include "little_endian.h"

#include <cstring>

void build_v3_team(
    const std::uint8_t (&v2)[TEAM_V2_RECORD_SIZE], std::uint8_t (&v3)[TEAM_V3_RECORD_SIZE])
{
    // Only the first 574 bytes of v3 are written, so the caller must have bytes 574 to 865, the
    // options, in place already.
    std::memcpy(v3, v2, sizeof v2);
}

void build_v3_header_fields(std::int16_t count, std::uint8_t (&fields)[V3_HEADER_FIELDS_SIZE])
{
    // The two writes fill the 18 bytes exactly: 0 and 1, then 2 to 17.
    write_i16le(&fields[COUNT_AT], count);
    std::memcpy(&fields[IDENTIFICATION_AT], IDENTIFICATION, IDENTIFICATION_SIZE);
}
