// What the shared part of the file layer (files.cpp) takes from each system's own files_*.cpp,
// beyond files.h. For those files only.
#pragma once

#include <string>

// Removes an older file at `backup_path` and gives the file at `target` that second name, without
// copying it.
bool link_backup(const std::string& target, const std::string& backup_path);
