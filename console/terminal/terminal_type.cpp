// The terminal's description on its own, apart from the device: <term.h> names its capabilities
// as macros (columns, lines) that would clash with the device's own names.
#include "terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

bool terminal_type_can_show_screen()
{
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK)
        return false;
    const char* move = tigetstr("cup");
    const bool moves = move != nullptr && move != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return moves;
}
