// Why a game file could not be opened, in words for a message: the open may refuse a path without
// any system call failing, when what stands there is no regular file.
#pragma once

#include "system_error.h"

#include <string>

// The reason to give for a path that open_regular_file did not open, `error` being
// last_system_error() read right after it: "Is a directory" or "Not a regular file" for something
// there that is no regular file, otherwise the system's reason.
std::string open_failure_reason(const std::string& path, SystemError error);
