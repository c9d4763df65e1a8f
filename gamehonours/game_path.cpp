// Paths typed the DOS way, read on this system.
#include "game_path.h"

#include "dos_files.h"
#include "platform.h"

#include <algorithm>

GamePath make_game_path(std::string_view directory, std::string_view file_name)
{
    GamePath path { std::string(directory), directory.size() };
    path.text += '\\';
    path.text += file_name;
    return path;
}

std::string file_system_path(const GamePath& path)
{
    std::string result = path.text;
    std::replace(result.begin(), result.end(), '\\', '/');
    if (path.directory_length == 0) {
        // On DOS this was the root of the current drive; nobody keeps saved games there now.
        result.erase(0, 1);
    } else if (result.starts_with("~/")) {
        const std::string home = home_folder();
        if (!home.empty())
            result.replace(0, 1, home);
    }
    return find_dos_path(result);
}
