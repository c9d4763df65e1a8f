// What the whole-program tests of teamconv share: the program, the records of its two files and
// a folder to run it in.
#pragma once

#include "run_program.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace teamconv_program_fixtures {

inline const std::string TEAMCONV = std::string(PROGRAM_DIR) + "/teamconv";
inline constexpr std::size_t V2_SIZE = 574;
inline constexpr std::size_t V3_SIZE = 866;
inline constexpr std::size_t OPTIONS_SIZE = V3_SIZE - V2_SIZE;
inline const std::string IDENTIFICATION = "ZOVA HOCKEY v3\r\n";

inline std::string count_word(int count)
{
    return { static_cast<char>(count & 0xFF), static_cast<char>((count >> 8) & 0xFF) };
}

// A record of `size` bytes that starts with `start` and is filled with `fill`.
inline std::string record(std::size_t size, std::string_view start, char fill)
{
    std::string bytes(size, fill);
    bytes.replace(0, start.size(), start);
    return bytes;
}

// Team i of the test's TEAM.DAT: every byte of it tells which team it is.
inline std::string team(int i) { return std::string(V2_SIZE, static_cast<char>('A' + i)); }

inline std::string team_file(int count, int teams)
{
    std::string bytes = record(V2_SIZE, count_word(count), '\x77');
    for (int i = 2; i <= teams; ++i)
        bytes += team(i);
    return bytes;
}

inline std::string new_v3_header(int count)
{
    return record(V3_SIZE, count_word(count) + IDENTIFICATION, '\0');
}

// "" when the bytes are the same, otherwise where they part: file images are too long to print.
inline std::string difference(const std::string& got, const std::string& want)
{
    if (got == want)
        return "";
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return std::to_string(got.size()) + " bytes against " + std::to_string(want.size())
        + ", first difference at byte " + std::to_string(at);
}

class TeamconvTest : public ::testing::Test {
protected:
    ProgramRun run(std::string_view keys, const ProgramUser* user = nullptr)
    {
        return run_program(TEAMCONV, folder.path(), keys, {}, user);
    }
    // A run under a file-size limit of `blocks` blocks of 512 bytes, past which a write fails
    // as on a full disk instead of ending the program (through /bin/sh: POSIX systems only).
    ProgramRun run_with_room(std::string_view keys, int blocks)
    {
        const std::string limited
            = "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec " + TEAMCONV;
        return run_program("/bin/sh", folder.path(), keys, { "-c", limited });
    }
    std::string row(const ProgramRun& r, int number) const { return screen_row(r.screen, number); }
    // The line on standard error for a file that could not be used, as the program names its
    // folder: the absolute one, links resolved.
    std::string failure(const std::string& doing, const std::string& name,
        const std::string& reason, const std::string& advice = "") const
    {
        return "teamconv: " + doing + " " + name + " in "
            + std::filesystem::canonical(folder.path()).string() + ": " + reason
            + (advice.empty() ? "" : "; " + advice) + "\n";
    }
    std::string file(std::string_view name) const { return read_file(folder / name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(folder / name); }

    ScratchDirectory folder;
};

} // namespace teamconv_program_fixtures
