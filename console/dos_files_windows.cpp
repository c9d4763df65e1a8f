// Finding the game's files on Windows: its file systems find a name in any case of letters
// themselves, so a name is used as it is given. Both '/' and '\' separate a path's components
// there, and a drive ("C:") is kept as it stands.
#include <windows.h>

#include "dos_files.h"

namespace {

// Whether the directory ends with a separator. Paths are in the ANSI code page, where the second
// byte of a double-byte character may be that of '\': such a byte is no separator.
bool ends_with_separator(std::string_view directory)
{
    bool at_end = false;
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const char byte = directory[i];
        if (::IsDBCSLeadByte(static_cast<BYTE>(byte)) && i + 1 < directory.size()) {
            ++i;
            at_end = false;
        } else {
            at_end = byte == '/' || byte == '\\';
        }
    }
    return at_end;
}

// "C:" alone names the current folder of that drive: a name goes straight after it.
bool is_drive(std::string_view directory)
{
    return directory.size() == 2 && directory[1] == ':'
        && ((directory[0] >= 'A' && directory[0] <= 'Z')
            || (directory[0] >= 'a' && directory[0] <= 'z'));
}

}

std::string find_dos_file(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (!path.empty() && !ends_with_separator(directory) && !is_drive(directory))
        path += '/';
    path += name;
    return path;
}

std::string find_dos_path(std::string_view path) { return std::string(path); }
