// LEAGUE.DAT holds one 457-byte settings record; the editor uses two bytes of it.
//
//   offset  width  field
//   0       451    the game's settings, not used here
//   451     1      text_color
//   452     1      background_color
//   453     4      the game's settings, not used here
#include "league_settings.h"

#include "dos_files.h"

#include <cstdio>

namespace {

constexpr std::size_t LEAGUE_RECORD_SIZE = 457;
constexpr std::size_t TEXT_COLOR_AT = 451;
constexpr std::size_t BACKGROUND_COLOR_AT = 452;
static_assert(BACKGROUND_COLOR_AT < LEAGUE_RECORD_SIZE);

LeagueSettings program_settings;

}

LeagueSettings read_league_settings(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return LeagueSettings {};
    std::uint8_t record[LEAGUE_RECORD_SIZE] = {};
    // A short file leaves the rest of the record zero, as the game's own reader does.
    (void)std::fread(record, 1, sizeof record, file);
    std::fclose(file);
    return LeagueSettings { record[TEXT_COLOR_AT], record[BACKGROUND_COLOR_AT] };
}

void load_league_settings()
{
    program_settings = read_league_settings(find_dos_file("", "LEAGUE.DAT"));
}

const LeagueSettings& league_settings() { return program_settings; }
