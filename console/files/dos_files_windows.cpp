// Finding the game's files on Windows: its file systems find a name in any case of letters
// themselves, so a name is used as it is given. Both '/' and '\' separate a path's components
// there, and a drive ("C:") is kept as it stands.
#include "dos_files.h"

namespace {

// Paths are UTF-8, where no byte of a longer character is a separator's.
bool ends_with_separator(std::string_view directory)
{
    return !directory.empty() && (directory.back() == '/' || directory.back() == '\\');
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
