// How the programs find the game's files: as DOS did, without regard to the case of letters.
#pragma once

#include <string>
#include <string_view>

// The path of `name` inside `directory` ("" for the current directory): the name itself when an
// entry of that name exists, otherwise an entry whose name matches it without regard to the case of
// A to Z (the first in byte order when several do), otherwise the name as given, for creating it.
std::string find_dos_file(std::string_view directory, std::string_view name);

// A whole path looked up component by component with find_dos_file, so "GAMES/Season1/gamefile.dat"
// finds "games/SEASON1/GAMEFILE.DAT". A component that matches nothing is kept as given, and so is
// everything after it. "." and ".." and empty components are kept as they are.
std::string find_dos_path(std::string_view path);
