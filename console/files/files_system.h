// What the shared part of the file layer (files.cpp) takes from each system's own files_*.cpp,
// beyond files.h. For those files only.
#pragma once

#include "files.h"

#include <string>

// Gives the file at `target` the second name `backup_path`, without copying it and never in place
// of a file of that name: BACKUP_TAKEN then. Unless it is kept, `failure` gets why.
int link_backup(const std::string& target, const std::string& backup_path, FileFailure& failure);
// What an open that failed gives: FileOpen::interrupted once a signal has asked the program to end,
// since the failure is then the signal's, and `result` before.
FileOpen unless_interrupted(FileOpen result);
