// The version-3 record built from a version-2 one, and the header fields.
#include "team_records.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BuildV3Team, PutsTheTeamFirstAndKeepsTheOptions)
{
    std::uint8_t v2[TEAM_V2_RECORD_SIZE];
    // The pattern repeats after 251 bytes, not 256, so a copy shifted by a multiple of 256 would
    // differ.
    for (std::size_t i = 0; i < sizeof v2; ++i)
        v2[i] = static_cast<std::uint8_t>(i % 251);
    std::uint8_t v3[TEAM_V3_RECORD_SIZE];
    // The fill marks the option bytes, which the builder must leave for its caller to supply.
    std::memset(v3, 0xA5, sizeof v3);

    build_v3_team(v2, v3);

    EXPECT_EQ(std::memcmp(v3, v2, sizeof v2), 0);
    for (std::size_t i = OPTIONS_AT; i < sizeof v3; ++i)
        ASSERT_EQ(v3[i], 0xA5) << "options byte " << i;
}

TEST(BuildV3HeaderFields, WritesCountThenIdentification)
{
    struct Case {
        std::int16_t count;
        std::uint8_t low, high;
    };
    // Low byte first: 32767 is 7FFF and is stored as FF 7F, and -1 as FF FF.
    const Case cases[] = { { 5, 0x05, 0x00 }, { 32767, 0xFF, 0x7F }, { -1, 0xFF, 0xFF } };
    for (const Case& c : cases) {
        std::uint8_t fields[V3_HEADER_FIELDS_SIZE];
        build_v3_header_fields(c.count, fields);
        const std::uint8_t want[] = { c.low, c.high, 'Z', 'O', 'V', 'A', ' ', 'H', 'O', 'C', 'K',
            'E', 'Y', ' ', 'v', '3', 13, 10 };
        // Equal sizes, 2 count bytes and 16 of text, keep memcmp inside both arrays.
        static_assert(sizeof want == sizeof fields);
        EXPECT_EQ(std::memcmp(fields, want, sizeof want), 0) << c.count;
    }
}
