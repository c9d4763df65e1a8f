// The converter's one pass, from the menu to the end of the program.
#pragma once

// Runs the pass on the files of the current directory and returns the exit status.
int run_converter();
