// textedit: replaces the game's play-by-play texts of goals, hits and fights with the user's own,
// kept in XTRATEXT.DAT of the current directory.
#include "console.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "league_settings.h"
#include "main_menu.h"

int main()
{
    start_console("textedit");
    // Destroyed at exit, after the dictionaries are freed.
    static ExtraTextStore store("XTRATEXT.DAT");

    load_league_settings();
    load_text_dictionaries();
    std::uint16_t action_count = 0;
    load_record_table(
        "ACTION.DAT", action_count, ACTION_RECORD_COUNT, ACTION_RECORD_SIZE, action_table);
    store.load();
    run_main_menu(store);
}
