// Why a system call failed, in the system's own words, for messages such as
// "textedit: cannot read TXTTOK.DAT in /games/zova: Permission denied".
#pragma once

#include <string>

// A failed call's error: on POSIX systems an errno value; on Windows a Win32 error code
// (GetLastError), or a C runtime errno value stored as its negative.
using SystemError = int;

// The error of the system call that just failed in this thread: read it before anything else
// calls the system.
SystemError last_system_error();
// The system's text for an error, one line without a final stop ("No such file or directory",
// "Permission denied"; on Windows the system's own message, as UTF-8).
std::string system_error_text(SystemError error);
// system_error_text(last_system_error()).
std::string last_system_error_text();
