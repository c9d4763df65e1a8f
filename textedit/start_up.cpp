// The editor's main flow: the game files it needs, then the main menu.
#include "start_up.h"

#include "dictionaries.h"
#include "extra_text_store.h"
#include "league_settings.h"
#include "main_menu.h"

int load_game_texts(
    ExtraTextStore& store, TextDictionaries& dictionaries, std::int16_t& load_result)
{
    if (load_text_dictionaries(dictionaries) != DICTIONARIES_LOADED)
        return EXIT_NO_DICTIONARIES;
    std::uint16_t action_count = 0;
    load_record_table("ACTION.DAT", action_count, ACTION_RECORD_COUNT, ACTION_RECORD_SIZE,
        dictionaries.action_table);
    load_result = store.load();
    return 0;
}

int run_editor(ExtraTextStore& store, TextDictionaries& dictionaries)
{
    load_league_settings();
    std::int16_t load_result = LOAD_DONE;
    if (load_game_texts(store, dictionaries, load_result) != 0)
        return EXIT_NO_DICTIONARIES;
    return run_main_menu(store, dictionaries);
}
