// teamconv: converts the game's version-2 team file TEAM.DAT into the version-3 team file
// TEAMV3.DAT of the current directory.
#include "console.h"
#include "converter.h"

int main()
{
    start_console("teamconv");
    return end_console(run_converter());
}
