// The exit statuses of textedit's own flows, which main returns. The console adds its own
// (EXIT_INPUT_ENDED, 128 plus a signal's number) and the command line EXIT_USAGE.
#pragma once

// The work is done: the texts saved, or written to the text file or read from it.
constexpr int EXIT_DONE = 0;
// XTRATEXT.DAT could not be read or written: the texts not saved are in a recovery file, or lost
// when none could be written.
constexpr int EXIT_NOT_SAVED = 1;
// A dictionary cannot be loaded: the program cannot work.
constexpr int EXIT_NO_DICTIONARIES = 1;
// A run of the text file could not do its work; nothing was written then.
constexpr int EXIT_TEXT_FILE_FAILED = 1;
