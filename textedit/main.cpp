// textedit: replaces the game's play-by-play texts of goals, hits and fights with the user's own,
// kept in XTRATEXT.DAT of the current directory.
#include "console.h"
#include "extra_text_store.h"
#include "start_up.h"

int main()
{
    start_console("textedit");
    // Destroyed at exit, after the dictionaries are freed.
    static ExtraTextStore store("XTRATEXT.DAT");
    return end_console(run_editor(store));
}
