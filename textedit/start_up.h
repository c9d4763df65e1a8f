// The editor's main flow.
#pragma once

class ExtraTextStore;
struct TextDictionaries;

// The exit status when a dictionary cannot be loaded: the program cannot work.
constexpr int EXIT_NO_DICTIONARIES = 1;

// Loads the league colours, the dictionaries, the action table and the store's texts from the
// current directory, then runs the main menu until the user leaves; returns the exit status.
int run_editor(ExtraTextStore& store, TextDictionaries& dictionaries);
