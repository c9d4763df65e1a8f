// The editor's main flow: the game files it needs, then the main menu.
#include "start_up.h"

#include "dictionaries.h"
#include "extra_text_store.h"
#include "league_settings.h"
#include "main_menu.h"

void run_editor(ExtraTextStore& store)
{
    load_league_settings();
    load_text_dictionaries();
    std::uint16_t action_count = 0;
    load_record_table(
        "ACTION.DAT", action_count, ACTION_RECORD_COUNT, ACTION_RECORD_SIZE, action_table);
    store.load();
    run_main_menu(store);
}
