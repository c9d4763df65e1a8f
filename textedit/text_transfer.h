// textedit's runs without the screen: every text written to a plain file, and such a file read
// back into XTRATEXT.DAT. Messages go to standard error.
#pragma once

class ExtraTextStore;
struct TextDictionaries;

// Writes the text file of every item to `path`, or to standard output when it is nullptr or "-";
// returns the exit status.
int export_texts(ExtraTextStore& store, TextDictionaries& dictionaries, const char* path);
// Reads the text file at `path` ("-" for standard input), or a file in XTRATEXT.DAT's own form
// such as a recovery file, puts its items into the store and saves XTRATEXT.DAT as the editor
// does; on any fault reports it and writes nothing. Returns the exit status.
int import_texts(ExtraTextStore& store, TextDictionaries& dictionaries, const char* path);
