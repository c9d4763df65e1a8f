// The two colours that the editor takes from the game's league settings file LEAGUE.DAT.
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint8_t DEFAULT_LEAGUE_TEXT_COLOR = 7;
constexpr std::uint8_t DEFAULT_LEAGUE_BACKGROUND_COLOR = 0;

struct LeagueSettings {
    std::uint8_t text_color = DEFAULT_LEAGUE_TEXT_COLOR;
    std::uint8_t background_color = DEFAULT_LEAGUE_BACKGROUND_COLOR;
};

// The settings record of a LEAGUE.DAT at `path`: colours 7 on 0 when the file does not open or is
// no regular file; a colour byte that a short file does not reach keeps its default. A request to
// end that interrupts the read stops the console (stop_for_signal), and the defaults stand.
LeagueSettings read_league_settings(const std::string& path);

// Reads LEAGUE.DAT of the current directory into the program's settings.
void load_league_settings();
// The program's settings (7 on 0 until they are loaded).
const LeagueSettings& league_settings();
