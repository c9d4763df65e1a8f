// The main menu of the editor and its unlisted coding view.
#pragma once

class ExtraTextStore;

// Shows the menu again and again; leaves the program when the texts have been saved.
[[noreturn]] void run_main_menu(ExtraTextStore& store);
