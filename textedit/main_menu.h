// The main menu of the editor and its unlisted coding view.
#pragma once

class ExtraTextStore;
struct TextDictionaries;

// Shows the menu again and again until the user leaves, and returns the exit status: 0 once the
// texts are saved, 1 when XTRATEXT.DAT could not be read, or twice could not be written, and the
// texts not saved went to a recovery file (or were lost, when none could be written either). When
// the program has to stop, edits not yet saved go to a recovery file first where the stop could
// lose them.
int run_main_menu(ExtraTextStore& store, const TextDictionaries& dictionaries);
