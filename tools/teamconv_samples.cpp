// Invented sample files for teamconv.
#include "samples.h"

int write_teamconv_samples(const std::string&)
{
    // The teamconv sample folder has no files yet.
    return 0;
}
