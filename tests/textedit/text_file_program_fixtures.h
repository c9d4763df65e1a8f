// What the tests of textedit's --export and --import share: a folder of the invented sample files
// to run the program in.
#pragma once

#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace text_file_program_fixtures {

struct GameFolder {
    ScratchDirectory directory;

    GameFolder() { EXPECT_EQ(write_textedit_samples(directory.path().string()), 0); }
    ProgramRun run(const std::vector<std::string>& arguments, std::string_view keys = "") const
    {
        return run_program(PROGRAM_DIR "/textedit", directory.path(), keys, arguments);
    }
    std::string xtratext() const { return read_file(directory / "XTRATEXT.DAT"); }
};

} // namespace text_file_program_fixtures
