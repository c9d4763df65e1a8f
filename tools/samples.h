// Writers of invented game files, for ./demo and for the tests. Each writes the sample files of one
// program into an existing directory and returns 0, or 1 when a file cannot be written.
#pragma once

#include <string>

int write_textedit_samples(const std::string& directory);
int write_gamehonours_samples(const std::string& directory);
int write_teamconv_samples(const std::string& directory);
