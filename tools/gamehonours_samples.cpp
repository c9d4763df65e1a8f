// Invented sample files for gamehonours.
#include "samples.h"

int write_gamehonours_samples(const std::string&)
{
    // The gamehonours sample folder has no files yet.
    return 0;
}
