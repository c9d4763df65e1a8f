// What the dialogue tests of gamehonours share: the program, the opening keys and a folder to run
// it in.
#pragma once

#include "run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace gamehonours_program_fixtures {

inline const std::string GAMEHONOURS = std::string(PROGRAM_DIR) + "/gamehonours";

// The title key, then the two answers of the prompt screen.
inline std::string opening(std::string_view directory = "", std::string_view file_name = "")
{
    return "x" + std::string(directory) + "\n" + std::string(file_name) + "\n";
}

inline std::string at_column(int column, const std::string& text)
{
    return std::string(column - 1, ' ') + text;
}

class Gamehonours : public testing::Test {
protected:
    ScratchDirectory folder;
    ProgramRun run(std::string_view keys, const std::vector<std::string>& arguments = {})
    {
        return run_program(GAMEHONOURS, folder.path(), keys, arguments);
    }
    void write_games(std::string_view bytes, std::string_view name = "GAMEFILE.DAT")
    {
        write_file(folder / name, bytes);
    }
};

} // namespace gamehonours_program_fixtures
