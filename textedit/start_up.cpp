// The editor's main flow: the game files it needs, then the main menu.
#include "start_up.h"

#include "console.h"
#include "dictionaries.h"
#include "exit_status.h"
#include "extra_text_store.h"
#include "files.h"
#include "league_settings.h"
#include "main_menu.h"

namespace {

// The screen keeps the DOS program's words; a script reads this line, which says where and why.
std::string dictionaries_problem(const DictionaryFailure& failure)
{
    const std::string where = std::string(failure.file) + " in " + current_folder();
    constexpr const char* ADVICE = "; run textedit in the game's folder";
    if (failure.cause == DictionariesResult::no_memory)
        return std::string("not enough memory for the dictionary ") + failure.file;
    if (failure.cause == DictionariesResult::too_large)
        return where + " is too large to be the game's dictionary" + ADVICE;
    std::string why = failure_text(failure.failure);
    if (why.empty())
        why = "it ended before its size";
    return "cannot read " + where + ": " + why + ADVICE;
}

}

int load_game_texts(ExtraTextStore& store, TextDictionaries& dictionaries, LoadResult& load_result,
    std::string& problem)
{
    DictionaryFailure failure;
    const DictionariesResult loaded = load_text_dictionaries(dictionaries, &failure);
    if (loaded == DictionariesResult::interrupted) {
        stop_for_signal();
        return EXIT_DONE;
    }
    if (loaded != DictionariesResult::loaded) {
        problem = dictionaries_problem(failure);
        return EXIT_NO_DICTIONARIES;
    }
    std::uint16_t action_count = 0;
    // A table that cannot be read leaves the game's texts empty; the editor works on.
    if (load_record_table("ACTION.DAT", action_count, ACTION_RECORD_COUNT, ACTION_RECORD_SIZE,
            dictionaries.action_table)
        == TableResult::interrupted) {
        stop_for_signal();
        return EXIT_DONE;
    }
    load_result = store.load();
    if (load_result == LoadResult::interrupted)
        stop_for_signal();
    return EXIT_DONE;
}

int run_editor(ExtraTextStore& store, TextDictionaries& dictionaries)
{
    load_league_settings();
    LoadResult load_result = LoadResult::done;
    std::string problem;
    if (!console_stopped() && load_game_texts(store, dictionaries, load_result, problem) != 0) {
        report_at_end("textedit: " + problem);
        return EXIT_NO_DICTIONARIES;
    }
    // A stop while the files were read: the program ends with the stop's own status.
    if (console_stopped())
        return EXIT_DONE;
    return run_main_menu(store, dictionaries);
}
