// What the shared part of the file layer (files.cpp) takes from each system's own files_*.cpp,
// beyond files.h. For those files only.
#pragma once

#include "files.h"

#include <string>

// Gives the file at `target` the second name `backup_path`, without copying it and never in place
// of a file of that name: BACKUP_TAKEN then. Unless it is kept, `failure` gets why.
int link_backup(const std::string& target, const std::string& backup_path, FileFailure& failure);
// Opens the file under the descriptor again, to read only, without looking at what opened.
bool open_again(int descriptor, FileHandle& file);
