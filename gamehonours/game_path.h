// The saved-game path as the user gives it, DOS-fashion, and the file it names here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The file name that an empty file-name answer, or a folder on the command line, means.
constexpr const char* DEFAULT_FILE_NAME = "GAMEFILE.DAT";

struct GamePath {
    std::string text; // directory text, "\", file name text
    std::size_t directory_length; // how much of the text the directory answer was
};

// Joins the two answers with a backslash, always: "" and "A.DAT" give "\A.DAT", "D\" gives
// "D\\A.DAT".
GamePath make_game_path(std::string_view directory, std::string_view file_name);

// The file-system path of a game path: "\" separates directories, an empty directory answer means
// the current directory, a leading "~" or "~/" means $HOME, and each part matches an entry without
// regard to case when no entry has its exact name.
std::string file_system_path(const GamePath& path);
