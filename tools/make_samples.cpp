// make_samples PROGRAM DIRECTORY: writes the invented game files that PROGRAM works on.
#include "samples.h"

#include <cstdio>
#include <cstring>

// Picks one of three sample writers by the program's name and turns its result into the exit
// status: 0 for success, 1 when a file cannot be written, 2 for a wrong argument count or an
// unknown name.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_samples textedit|gamehonours|teamconv DIRECTORY\n");
        return 2;
    }
    const char* program = argv[1];
    const std::string directory = argv[2];
    // Stays 2 when no name matches, which keeps that case apart from a failed write.
    int result = 2;
    if (std::strcmp(program, "textedit") == 0)
        result = write_textedit_samples(directory);
    else if (std::strcmp(program, "gamehonours") == 0)
        result = write_gamehonours_samples(directory);
    else if (std::strcmp(program, "teamconv") == 0)
        result = write_teamconv_samples(directory);
    else
        std::fprintf(stderr, "make_samples: no samples for %s\n", program);
    if (result == 1)
        std::fprintf(stderr, "make_samples: cannot write into %s\n", directory.c_str());
    return result;
}
