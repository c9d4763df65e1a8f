// The recovery files that an earlier run left, looked for at start so that the menu can name them
// and the command that takes them in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ExtraTextStore;

// The recovery files, beside the store's file and then in the home folder, that an import takes
// whole and that hold a text (or a record of an unknown number) that the store lacks or holds
// otherwise; in the order their names are tried.
std::vector<std::string> recovery_files_with_texts(ExtraTextStore& store);
// The line that names the first of `files`, how many more there are and the command that imports
// it, in at most `width` characters as far as a name allows; "" for no file.
std::string recovery_notice(const std::vector<std::string>& files, std::size_t width);
// The menu's notice of the recovery files, for a row of the screen: looked for at the first call
// only, so that it speaks of the store as it was loaded.
const std::string& start_recovery_notice(ExtraTextStore& store);
