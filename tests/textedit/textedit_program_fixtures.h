// What the whole-session tests of textedit share: a folder of the invented sample files to run the
// program in, a row of the chooser's list and an XTRATEXT.DAT of one record.
#pragma once

#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace textedit_program_fixtures {

struct GameFolder {
    ScratchDirectory directory;

    GameFolder() { EXPECT_EQ(write_textedit_samples(directory.path().string()), 0); }
    ProgramRun run(std::string_view keys) const
    {
        return run_program(PROGRAM_DIR "/textedit", directory.path(), keys);
    }
    std::string xtratext() const { return read_file(directory / "XTRATEXT.DAT"); }
};

// A row of the chooser's list.
inline std::string list_row(int number, const char* label, const std::string& text)
{
    char row[100];
    std::snprintf(row, sizeof row, "%4d. %-40s %s", number, label, text.c_str());
    return row;
}

// XTRATEXT.DAT with one record.
inline std::string one_record(std::int16_t number, const std::string& text)
{
    using namespace std::string_literals;
    std::string bytes(4, '\0');
    bytes[0] = static_cast<char>(number & 0xFF);
    bytes[1] = static_cast<char>(number >> 8);
    bytes[2] = static_cast<char>((text.size() + 1) & 0xFF);
    bytes[3] = static_cast<char>((text.size() + 1) >> 8);
    return bytes + text + '\0' + "\0\0"s;
}

} // namespace textedit_program_fixtures
