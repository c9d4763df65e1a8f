// The editor's main flow, and the loading that it shares with the runs of the text file.
#pragma once

#include <cstdint>
#include <string>

class ExtraTextStore;
enum class LoadResult : std::int16_t;
struct TextDictionaries;

// Loads the dictionaries, the action table and the store's texts from the current directory, as
// the editor does: EXIT_DONE, or EXIT_NO_DICTIONARIES after the dictionaries' message (written on
// the screen) and before anything else is read; `problem` then gets the line for standard error
// ("cannot read TXTTOK.DAT in /games/zova: No such file or directory; run textedit in the game's
// folder"). `load_result` gets the store's load result. A request to end that interrupts the
// loading stops the console (console_stopped) and gives EXIT_DONE: the caller returns at once.
int load_game_texts(ExtraTextStore& store, TextDictionaries& dictionaries, LoadResult& load_result,
    std::string& problem);

// Loads the league colours and the game texts, then runs the main menu until the user leaves;
// returns the exit status. When the dictionaries cannot be loaded, the line for standard error is
// written once the console has ended.
int run_editor(ExtraTextStore& store, TextDictionaries& dictionaries);
