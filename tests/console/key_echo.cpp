// A tiny console program for the stream-mode tests: shows the code of every key it reads, or with
// the argument "line" reads one line and shows it in brackets. With "terminate" it sends itself
// SIGTERM first, as if the signal came while it was busy.
#include "console.h"

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (const int refused = start_console("key_echo"); refused != 0)
        return refused;
    if (argc > 1 && std::strcmp(argv[1], "terminate") == 0)
        std::raise(SIGTERM);
    if (argc > 1 && std::strcmp(argv[1], "line") == 0) {
        char line[80];
        read_line(line, sizeof line);
        out_text("[");
        out_text(line);
        out_text("]");
        return end_console(0);
    }
    for (int key = get_key(); key != STOP_KEY; key = get_key()) {
        char number[8];
        std::snprintf(number, sizeof number, "%d ", key);
        out_text(number);
    }
    return end_console(0);
}
