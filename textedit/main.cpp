// textedit: replaces the game's play-by-play texts of goals, hits and fights with the user's own,
// kept in XTRATEXT.DAT of the current directory.
#include "console.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "start_up.h"

int main()
{
    start_console("textedit");
    // Made in this order, so that the dictionaries are freed first and the store's texts last.
    ExtraTextStore store("XTRATEXT.DAT");
    TextDictionaries dictionaries;
    return end_console(run_editor(store, dictionaries));
}
