// The whole converter in stream mode: its menu, question and messages on the final screen, and the
// bytes of TEAMV3.DAT.
#include "run_program.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string TEAMCONV = std::string(PROGRAM_DIR) + "/teamconv";
constexpr std::size_t V2_SIZE = 574;
constexpr std::size_t V3_SIZE = 866;
constexpr std::size_t OPTIONS_SIZE = V3_SIZE - V2_SIZE;
const std::string IDENTIFICATION = "ZOVA HOCKEY v3\r\n";

std::string count_word(int count)
{
    return { static_cast<char>(count & 0xFF), static_cast<char>((count >> 8) & 0xFF) };
}

// A record of `size` bytes that starts with `start` and is filled with `fill`.
std::string record(std::size_t size, std::string_view start, char fill)
{
    std::string bytes(size, fill);
    bytes.replace(0, start.size(), start);
    return bytes;
}

// Team i of the test's TEAM.DAT: every byte of it tells which team it is.
std::string team(int i) { return std::string(V2_SIZE, static_cast<char>('A' + i)); }

std::string team_file(int count, int teams)
{
    std::string bytes = record(V2_SIZE, count_word(count), '\x77');
    for (int i = 2; i <= teams; ++i)
        bytes += team(i);
    return bytes;
}

std::string new_v3_header(int count)
{
    return record(V3_SIZE, count_word(count) + IDENTIFICATION, '\0');
}

// "" when the bytes are the same, otherwise where they part: file images are too long to print.
std::string difference(const std::string& got, const std::string& want)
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
    // as on a full disk instead of ending the program.
    ProgramRun run_with_room(std::string_view keys, int blocks)
    {
        const std::string limited
            = "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec " + TEAMCONV;
        return run_program("/bin/sh", folder.path(), keys, { "-c", limited });
    }
    std::string row(const ProgramRun& r, int number) const { return screen_row(r.screen, number); }
    std::string file(std::string_view name) const { return read_file(folder / name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(folder / name); }

    ScratchDirectory folder;
};

}

TEST_F(TeamconvTest, MenuEchoesTheUpperCaseKeyAndBEnds)
{
    struct Case {
        std::string keys;
        const char* what;
    };
    const Case cases[] = {
        { "b", "lower case" },
        { "B", "upper case" },
        // F7 arrives as 0 and scan code 65, an 'A' that is no A.
        { std::string("x\r\0Ab", 5), "other keys are passed over" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(folder / "TEAM.DAT", team_file(3, 3));
        const ProgramRun r = run(c.keys);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(row(r, 1), "ZOVA Hockey V3.0 CONVERT PROGRAM");
        EXPECT_EQ(row(r, 2), "");
        EXPECT_EQ(row(r, 3), "a. Convert Version 2 data to Version 3");
        EXPECT_EQ(row(r, 4), "b. Exit");
        EXPECT_EQ(row(r, 5), "B");
        EXPECT_EQ(row(r, 6), "");
        EXPECT_FALSE(exists("TEAMV3.DAT"));
    }
}

TEST_F(TeamconvTest, MissingTeamFileIsReportedOnRow13)
{
    const ProgramRun r = run("a");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 5), "A");
    EXPECT_EQ(row(r, 13), "Can't open TEAM.DAT");
    EXPECT_EQ(row(r, 14), "Run teamconv in the game's folder, where its TEAM.DAT is.");
    EXPECT_FALSE(exists("TEAMV3.DAT"));
}

TEST_F(TeamconvTest, NewFileGetsEveryTeamWithZeroOptionsAndTheHeaderLast)
{
    write_file(folder / "TEAM.DAT", team_file(4, 4));
    const ProgramRun r = run("A");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(row(r, 13), "3 teams converted into TEAMV3.DAT.");
    EXPECT_EQ(row(r, 14), "");
    const std::string zero_options(OPTIONS_SIZE, '\0');
    EXPECT_EQ(difference(file("TEAMV3.DAT"),
                  new_v3_header(4) + team(2) + zero_options + team(3) + zero_options + team(4)
                      + zero_options),
        "");
    EXPECT_EQ(difference(file("TEAM.DAT"), team_file(4, 4)), "");
}

TEST_F(TeamconvTest, CountBelowTwoGivesAHeaderAlone)
{
    for (const int count : { 1, 0, -5 }) {
        SCOPED_TRACE(count);
        std::filesystem::remove(folder / "TEAMV3.DAT");
        write_file(folder / "TEAM.DAT", team_file(count, 3));
        const ProgramRun r = run("a");
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(row(r, 13), "No teams converted into TEAMV3.DAT.");
        EXPECT_EQ(difference(file("TEAMV3.DAT"), new_v3_header(count)), "");
    }
}

TEST_F(TeamconvTest, ReusedFileGivesItsRecord2OptionsToEveryTeamAndKeepsTheRest)
{
    write_file(folder / "TEAM.DAT", team_file(3, 3));
    const std::string old_header = record(V3_SIZE, count_word(9) + "old identification", '\x11');
    const std::string options = record(OPTIONS_SIZE, "coach", '\x22');
    const std::string beyond = record(V3_SIZE, "record 4", '\x44') + record(V3_SIZE, "5", '\x55');
    write_file(folder / "TEAMV3.DAT",
        old_header + record(V2_SIZE, "old team 2", '\x33') + options
            + record(V3_SIZE, "old team 3", '\x66') + beyond);

    const ProgramRun r = run("ay\r");

    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(row(r, 13), "Existing V3 TEAM data found.  Defaults for new computer coach");
    EXPECT_EQ(row(r, 14), "options will come from first team record of V3 data.");
    EXPECT_EQ(row(r, 15), "Continue (y/n) ? Yes");
    EXPECT_EQ(row(r, 16), "2 teams converted into TEAMV3.DAT.");
    EXPECT_EQ(row(r, 17), "");
    std::string want_header = old_header;
    want_header.replace(0, 18, count_word(3) + IDENTIFICATION);
    EXPECT_EQ(difference(
                  file("TEAMV3.DAT"), want_header + team(2) + options + team(3) + options + beyond),
        "");
}

TEST_F(TeamconvTest, ASecondRunGivesTheSameFile)
{
    write_file(folder / "TEAM.DAT", team_file(3, 3));
    ASSERT_EQ(run("a").exit_status, 0);
    const std::string first = file("TEAMV3.DAT");
    EXPECT_EQ(run("ay\r").exit_status, 0);
    EXPECT_EQ(difference(file("TEAMV3.DAT"), first), "");
}

TEST_F(TeamconvTest, ReusedFileTooShortForRecord2GivesWhatItHadAndZeros)
{
    write_file(folder / "TEAM.DAT", team_file(2, 2));
    const std::string header = new_v3_header(1);
    write_file(folder / "TEAMV3.DAT", header + std::string(V2_SIZE, 'o') + "opts");

    const ProgramRun r = run("ay\r ");

    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 16), "Error reading record # 2");
    EXPECT_EQ(row(r, 17), "Press a key.");
    EXPECT_EQ(difference(file("TEAMV3.DAT"),
                  new_v3_header(2) + team(2) + record(OPTIONS_SIZE, "opts", '\0')),
        "");
}

TEST_F(TeamconvTest, ShortTeamRecordsAreReportedAndConvertedWithZerosForTheMissingBytes)
{
    // N says 4, but the file ends 10 bytes into team 3.
    write_file(folder / "TEAM.DAT", team_file(4, 2) + team(3).substr(0, 10));

    const ProgramRun r = run("a\r\r");

    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 13), "Error reading record # 3");
    EXPECT_EQ(row(r, 14), "Press a key.");
    EXPECT_EQ(row(r, 15), "Error reading record # 4");
    EXPECT_EQ(row(r, 16), "Press a key.");
    const std::string zero_options(OPTIONS_SIZE, '\0');
    EXPECT_EQ(
        difference(file("TEAMV3.DAT"),
            new_v3_header(4) + team(2) + zero_options + record(V2_SIZE, team(3).substr(0, 10), '\0')
                + zero_options + std::string(V3_SIZE, '\0')),
        "");
}

TEST_F(TeamconvTest, TheCountIsWrittenOnlyAfterTheLastTeam)
{
    // The run stops at the report for record 3: the teams before it are in the file, the header
    // still says 1.
    write_file(folder / "TEAM.DAT", team_file(3, 2));
    const ProgramRun r = run("a");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(row(r, 13), "Error reading record # 3");
    std::string want_header(V3_SIZE, '\0');
    want_header[0] = 1;
    EXPECT_EQ(
        difference(file("TEAMV3.DAT"), want_header + team(2) + std::string(OPTIONS_SIZE, '\0')),
        "");
}

TEST_F(TeamconvTest, NoOrBLeavesBothFilesAndTheirTimesAsTheyWere)
{
    for (const char* keys : { "ayn\r", "b" }) {
        SCOPED_TRACE(keys);
        const std::string v2 = team_file(3, 3);
        const std::string v3 = new_v3_header(7) + std::string(V3_SIZE, 'x');
        write_file(folder / "TEAM.DAT", v2);
        write_file(folder / "TEAMV3.DAT", v3);
        const auto long_ago
            = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
        std::filesystem::last_write_time(folder / "TEAM.DAT", long_ago);
        std::filesystem::last_write_time(folder / "TEAMV3.DAT", long_ago);

        const ProgramRun r = run(keys);

        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(difference(file("TEAM.DAT"), v2), "");
        EXPECT_EQ(difference(file("TEAMV3.DAT"), v3), "");
        EXPECT_EQ(std::filesystem::last_write_time(folder / "TEAM.DAT"), long_ago);
        EXPECT_EQ(std::filesystem::last_write_time(folder / "TEAMV3.DAT"), long_ago);
    }
}

TEST_F(TeamconvTest, LowerCaseFilesAreFoundAndTheExistingOneIsUpdated)
{
    write_file(folder / "team.dat", team_file(2, 2));
    write_file(folder / "teamv3.dat", new_v3_header(1) + std::string(V3_SIZE, 'o'));
    const ProgramRun r = run("ay\r");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(
        difference(file("teamv3.dat"), new_v3_header(2) + team(2) + std::string(OPTIONS_SIZE, 'o')),
        "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                  std::filesystem::directory_iterator()),
        2);
}

TEST_F(TeamconvTest, TeamV3ThatCannotBeOpenedForWritingIsReported)
{
    write_file(folder / "TEAM.DAT", team_file(3, 3));
    std::filesystem::create_directory(folder / "TEAMV3.DAT");
    const ProgramRun r = run("ay\r");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 15), "Continue (y/n) ? Yes");
    EXPECT_EQ(row(r, 16), "Unable to open TEAMV3.DAT");
}

TEST_F(TeamconvTest, FilesThatCannotBeOpenedAreReportedAndLeftAlone)
{
    struct Case {
        const char* what;
        void (*prepare)(const std::filesystem::path& place);
        const char* keys;
        int row;
        const char* message;
        const char* then; // the row after the message
    };
    const char* const HINT = "Run teamconv in the game's folder, where its TEAM.DAT is.";
    const Case cases[] = {
        { "TEAM.DAT a FIFO",
            [](const std::filesystem::path& place) {
                ASSERT_EQ(mkfifo((place / "TEAM.DAT").c_str(), 0644), 0);
            },
            "ay\r", 13, "Can't open TEAM.DAT", HINT },
        { "TEAM.DAT a folder, beside an old TEAMV3.DAT",
            [](const std::filesystem::path& place) {
                std::filesystem::create_directory(place / "TEAM.DAT");
                write_file(place / "TEAMV3.DAT", new_v3_header(5) + std::string(V3_SIZE, 'o'));
            },
            "ay\r", 13, "Can't open TEAM.DAT", HINT },
        { "TEAMV3.DAT a FIFO",
            [](const std::filesystem::path& place) {
                write_file(place / "TEAM.DAT", team_file(3, 3));
                ASSERT_EQ(mkfifo((place / "TEAMV3.DAT").c_str(), 0644), 0);
            },
            "ay\r", 16, "Unable to open TEAMV3.DAT", "" },
        { "TEAMV3.DAT a link to nothing",
            [](const std::filesystem::path& place) {
                write_file(place / "TEAM.DAT", team_file(3, 3));
                std::filesystem::create_symlink("ELSEWHERE.DAT", place / "TEAMV3.DAT");
            },
            "ay\r", 16, "Unable to open TEAMV3.DAT", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        c.prepare(scratch.path());
        const std::string before = folder_contents(scratch.path());
        const ProgramRun r = run_program(TEAMCONV, scratch.path(), c.keys);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(screen_row(r.screen, c.row), c.message);
        EXPECT_EQ(screen_row(r.screen, c.row + 1), c.then);
        EXPECT_EQ(folder_contents(scratch.path()), before);
    }
}

TEST_F(TeamconvTest, TeamV3ThatCannotBeReadIsLeftUntouched)
{
    const std::optional<ProgramUser> user = unprivileged_user();
    if (!user)
        GTEST_SKIP() << "no unprivileged user to run teamconv as, and root may open any file";
    const std::string v3 = new_v3_header(3) + std::string(2 * V3_SIZE, 'o');
    write_file(folder / "TEAM.DAT", team_file(3, 3));
    write_file(folder / "TEAMV3.DAT", v3);
    give_to(folder.path(), *user);
    std::filesystem::permissions(folder / "TEAMV3.DAT", std::filesystem::perms::owner_write);
    const auto long_ago
        = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(folder / "TEAMV3.DAT", long_ago);

    const ProgramRun r = run("ay\r", &*user);

    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 15), "Continue (y/n) ? Yes");
    EXPECT_EQ(row(r, 16), "Unable to open TEAMV3.DAT");
    EXPECT_EQ(difference(file("TEAMV3.DAT"), v3), "");
    EXPECT_EQ(std::filesystem::last_write_time(folder / "TEAMV3.DAT"), long_ago);
}

TEST_F(TeamconvTest, TeamV3ThatIsTeamDatUnderAnotherNameIsRefusedBeforeTheQuestion)
{
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& target, const std::filesystem::path& link);
    };
    const Case cases[] = {
        { "a symbolic link",
            [](const std::filesystem::path&, const std::filesystem::path& link) {
                std::filesystem::create_symlink("TEAM.DAT", link);
            } },
        { "a hard link",
            [](const std::filesystem::path& target, const std::filesystem::path& link) {
                std::filesystem::create_hard_link(target, link);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "TEAMV3.DAT");
        // Long enough that every record lies inside it, so that a conversion would change it.
        const std::string v2 = team_file(3, 3);
        write_file(folder / "TEAM.DAT", v2 + std::string(3 * V3_SIZE, 'v'));
        c.make(folder / "TEAM.DAT", folder / "TEAMV3.DAT");

        const ProgramRun r = run("ay\r");

        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(row(r, 13), "TEAMV3.DAT is the same file as TEAM.DAT");
        EXPECT_EQ(row(r, 14), "");
        EXPECT_EQ(difference(file("TEAM.DAT"), v2 + std::string(3 * V3_SIZE, 'v')), "");
    }
}

TEST_F(TeamconvTest, ARecordThatCannotBeWrittenLeavesTheHeaderAsItWas)
{
    struct Case {
        const char* what;
        std::string old_v3; // "" for none
        std::string keys;
        int first_report_row;
        std::string header;
        std::string team_2_options;
    };
    const std::string old_header = record(V3_SIZE, count_word(9) + "old identification", '\x11');
    const std::string options = record(OPTIONS_SIZE, "coach", '\x22');
    const Case cases[] = {
        { "a new file", "", "a  ", 13, record(V3_SIZE, count_word(1), '\0'),
            std::string(OPTIONS_SIZE, '\0') },
        { "a reused file", old_header + record(V2_SIZE, "old team 2", '\x33') + options, "ay\r  ",
            16, old_header, options },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "TEAMV3.DAT");
        write_file(folder / "TEAM.DAT", team_file(4, 4));
        if (!c.old_v3.empty())
            write_file(folder / "TEAMV3.DAT", c.old_v3);

        // Room for 2,048 bytes: the header and team 2, and part of team 3.
        const ProgramRun r = run_with_room(c.keys, 4);

        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(row(r, c.first_report_row), "Error writing record # 3");
        EXPECT_EQ(row(r, c.first_report_row + 1), "Press a key.");
        EXPECT_EQ(row(r, c.first_report_row + 2), "Error writing record # 4");
        EXPECT_EQ(row(r, c.first_report_row + 3), "Press a key.");
        EXPECT_EQ(row(r, c.first_report_row + 4), "1 team converted into TEAMV3.DAT.");
        const std::string v3 = file("TEAMV3.DAT");
        EXPECT_EQ(difference(v3.substr(0, V3_SIZE), c.header), "");
        EXPECT_EQ(difference(v3.substr(V3_SIZE, V3_SIZE), team(2) + c.team_2_options), "");
    }
}

TEST_F(TeamconvTest, TeamV3ThatCannotBeCreatedIsNotLeftBehind)
{
    write_file(folder / "TEAM.DAT", team_file(3, 3));

    // Room for 512 bytes, less than the header record.
    ProgramRun r = run_with_room("a", 1);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 13), "Cannot create TEAMV3.DAT");
    EXPECT_EQ(row(r, 14), "");
    EXPECT_FALSE(exists("TEAMV3.DAT"));

    const std::optional<ProgramUser> user = unprivileged_user();
    if (!user)
        GTEST_SKIP() << "no unprivileged user to run teamconv as in a folder it may not write";
    std::filesystem::remove(folder / "TEAMV3.DAT");
    std::filesystem::permissions(folder.path(),
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
            | std::filesystem::perms::others_exec);
    std::filesystem::permissions(folder / "TEAM.DAT",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
            | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    r = run("a", &*user);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 13), "Cannot create TEAMV3.DAT");
    EXPECT_FALSE(exists("TEAMV3.DAT"));
}

TEST_F(TeamconvTest, SampleTeamFileConvertsCleanly)
{
    ASSERT_EQ(write_teamconv_samples(folder.path().string()), 0);
    const std::string v2 = file("TEAM.DAT");
    ASSERT_GE(v2.size(), 2u);
    const int count = static_cast<unsigned char>(v2[0]) | static_cast<unsigned char>(v2[1]) << 8;
    ASSERT_GT(count, 2);
    EXPECT_EQ(v2.size(), static_cast<std::size_t>(count) * V2_SIZE);

    const ProgramRun r = run("a");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(row(r, 13), std::to_string(count - 1) + " teams converted into TEAMV3.DAT.");
    const std::string v3 = file("TEAMV3.DAT");
    ASSERT_EQ(v3.size(), static_cast<std::size_t>(count) * V3_SIZE);
    for (int i = 2; i <= count; ++i)
        EXPECT_EQ(v3.substr((i - 1) * V3_SIZE, V2_SIZE), v2.substr((i - 1) * V2_SIZE, V2_SIZE));
}
