// getopt's messages on Windows: the C runtime's getopt names the program by the runtime's own copy
// of argv[0] (the path the program was started by), not by the argv it is given.
#include "platform.h"

#include <cstdlib>

char* name_program_for_getopt(char* name)
{
    if (name == nullptr || __argv == nullptr)
        return nullptr;
    char* const was = __argv[0];
    __argv[0] = name;
    return was;
}
