// Invented sample files for textedit.
#include "samples.h"

int write_textedit_samples(const std::string&)
{
    // The textedit sample folder has no files yet.
    return 0;
}
