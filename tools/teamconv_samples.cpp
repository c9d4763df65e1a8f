// Invented sample files for teamconv: a TEAM.DAT of four made-up teams.
#include "samples.h"

#include "little_endian.h"
#include "team_records.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t TEAM_RECORD_SIZE = static_cast<std::size_t>(TEAM_V2_RECORD_SIZE);
constexpr std::size_t NAME_SIZE = 24;

constexpr const char* TEAM_NAMES[] = {
    "Harbour Gulls",
    "Pine Ridge Owls",
    "Iron Bay Stokers",
    "Lakeshore Comets",
};
constexpr int TEAM_COUNT = sizeof TEAM_NAMES / sizeof TEAM_NAMES[0];

// A blank-padded name, then bytes that differ from team to team, so that a converted file shows
// at a glance which team went where.
void fill_team(std::uint8_t (&record)[TEAM_RECORD_SIZE], int team)
{
    std::memset(record, ' ', NAME_SIZE);
    std::memcpy(record, TEAM_NAMES[team], std::strlen(TEAM_NAMES[team]));
    for (std::size_t i = NAME_SIZE; i < TEAM_RECORD_SIZE; ++i)
        record[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(team) * 31) % 100);
}

}

int write_teamconv_samples(const std::string& directory)
{
    const std::string path = directory + "/TEAM.DAT";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 1;
    std::uint8_t record[TEAM_RECORD_SIZE] = {};
    // The header's count is the number of its last record: the header and the teams.
    write_i16le(&record[COUNT_AT], static_cast<std::int16_t>(TEAM_COUNT + 1));
    bool written = std::fwrite(record, 1, sizeof record, file) == sizeof record;
    for (int team = 0; team < TEAM_COUNT; ++team) {
        fill_team(record, team);
        written = std::fwrite(record, 1, sizeof record, file) == sizeof record && written;
    }
    written = std::fclose(file) == 0 && written;
    return written ? 0 : 1;
}
