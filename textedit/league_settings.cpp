// LEAGUE.DAT holds one 457-byte settings record; the editor uses two bytes of it.
//
//   offset  width  field
//   0       451    the game's settings, not used here
//   451     1      text_color
//   452     1      background_color
//   453     4      the game's settings, not used here
#include "league_settings.h"

#include "console.h"
#include "dos_files.h"
#include "files.h"

namespace {

constexpr std::size_t LEAGUE_RECORD_SIZE = 457;
constexpr std::size_t TEXT_COLOR_AT = 451;
constexpr std::size_t BACKGROUND_COLOR_AT = 452;
static_assert(BACKGROUND_COLOR_AT < LEAGUE_RECORD_SIZE);

LeagueSettings program_settings;

}

LeagueSettings read_league_settings(const std::string& path)
{
    FileHandle file;
    const FileOpen opened = open_regular_file(path, FileAccess::read, file);
    if (opened == FileOpen::interrupted)
        stop_for_signal();
    if (opened != FileOpen::opened)
        return LeagueSettings {};
    std::uint8_t record[LEAGUE_RECORD_SIZE] = {};
    const long long got = read_up_to(file.get(), record, sizeof record);
    if (got == READ_INTERRUPTED) {
        stop_for_signal();
        return LeagueSettings {};
    }
    // A colour that a short file does not reach takes its default, so that an empty file cannot
    // give black on black.
    LeagueSettings settings;
    if (got > static_cast<long long>(TEXT_COLOR_AT))
        settings.text_color = record[TEXT_COLOR_AT];
    if (got > static_cast<long long>(BACKGROUND_COLOR_AT))
        settings.background_color = record[BACKGROUND_COLOR_AT];
    return settings;
}

void load_league_settings()
{
    program_settings = read_league_settings(find_dos_file("", "LEAGUE.DAT"));
}

const LeagueSettings& league_settings() { return program_settings; }
