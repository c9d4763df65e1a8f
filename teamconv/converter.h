// The converter's one pass, from the menu to the end of the program.
#pragma once

// The exit statuses of the pass, beside the console's (EXIT_INPUT_ENDED, 128 plus a signal's
// number) and the command line's EXIT_USAGE. B at the menu and No to the question are the user's
// choice and end the normal way; a failure that left the work undone, or done only in part, ends
// with EXIT_FAILED.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;

// Runs the pass on the files of the current directory and returns the exit status.
int run_converter();
