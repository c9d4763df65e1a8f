// The converter's one pass, from the menu to the end of the program.
#pragma once

// Runs the pass on the files of the current directory and ends the program through end_program.
[[noreturn]] void run_converter();
