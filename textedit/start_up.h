// The editor's main flow.
#pragma once

class ExtraTextStore;

// Loads the league colours, the dictionaries, the action table and the store's texts from the
// current directory, then runs the main menu until the user leaves; ends the program through
// end_program.
[[noreturn]] void run_editor(ExtraTextStore& store);
