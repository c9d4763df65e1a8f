// A saved game as found, through the game list entry, the players, the ratings, the stars and the
// star screen; in check mode as well when the first byte is odd.
#include "fuzz_support.h"
#include "game_file.h"
#include "players.h"
#include "star_rating.h"
#include "star_screen.h"

#include "console.h"

#include <cstdlib>

namespace {

int rate_the_game(bool check_mode)
{
    std::int16_t count = 0;
    if (count_games("GAMEFILE.DAT", count) != GameFileResult::ok || count == 0)
        return 0;
    GameList list;
    if (read_game_list("GAMEFILE.DAT", count, list) != GameFileResult::ok
        || list.size() != static_cast<std::size_t>(count))
        std::abort();
    SavedGameRecord record;
    if (read_saved_game("GAMEFILE.DAT", count, record) != GameFileResult::ok)
        std::abort();
    // The list's entry of the last game holds that game's fields as a whole record gives them.
    const GameListEntry& last = list.back();
    const auto field = [&](std::size_t at, std::size_t width) {
        return trim_field(record.bytes.data() + at, width);
    };
    if (last.description.text() != field(DESCRIPTION_AT, DESCRIPTION_WIDTH)
        || last.first_team_1.text() != field(FIRST_TEAM_AT + TEAM_NAME_1_AT, TEAM_NAME_WIDTH)
        || last.first_team_2.text() != field(FIRST_TEAM_AT + TEAM_NAME_2_AT, TEAM_NAME_WIDTH)
        || last.second_team_1.text() != field(SECOND_TEAM_AT + TEAM_NAME_1_AT, TEAM_NAME_WIDTH)
        || last.second_team_2.text() != field(SECOND_TEAM_AT + TEAM_NAME_2_AT, TEAM_NAME_WIDTH))
        std::abort();
    GamePlayers players = read_players(record, check_mode);
    if (players.skaters.size() > MAX_SKATERS || players.goalies.size() > MAX_GOALIES)
        std::abort();
    rate_players(players);
    show_stars(select_stars(players));
    return 0;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    ScratchFolder folder;
    folder.write(
        "GAMEFILE.DAT", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const bool check_mode = (data[0] & 1) != 0;
    // Check mode waits for a key after each player: forty keys are there.
    run_dialogue([check_mode] { return rate_the_game(check_mode); }, std::string(40, ' '));
    return 0;
}
