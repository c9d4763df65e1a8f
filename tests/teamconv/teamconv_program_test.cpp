// The whole converter in stream mode: its menu, question and messages on the final screen, and the
// bytes of TEAMV3.DAT.
#include "run_program.h"
#include "samples.h"
#include "teamconv_program_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace teamconv_program_fixtures;

TEST_F(TeamconvTest, MenuEchoesTheUpperCaseKeyAndBEnds)
{
    struct Case {
        std::string keys;
        const char* what;
    };
    // The last row names its length, 5, to keep the zero byte. If the code after the zero were
    // taken for a letter, the menu would start a conversion.
    const Case cases[] = {
        { "b", "lower case" },
        { "B", "upper case" },
        // F7 arrives as 0 and scan code 65, an 'A' that is no A.
        { std::string("x\r\0Ab", 5), "other keys are passed over" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A usable TEAM.DAT is there so that a conversion started by mistake would leave a
        // TEAMV3.DAT for the last check to find.
        write_file(folder / "TEAM.DAT", team_file(3, 3));
        const ProgramRun r = run(c.keys);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(row(r, 1), "ZOVA Hockey V3.0 CONVERT PROGRAM");
        EXPECT_EQ(row(r, 2), "");
        EXPECT_EQ(row(r, 3), "a. Convert Version 2 data to Version 3");
        EXPECT_EQ(row(r, 4), "b. Exit");
        // The echo is a capital for both spellings, so it shows the choice as the menu understood
        // it.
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
    // The system's words differ: the posix tests check them.
    EXPECT_TRUE(r.error.starts_with("teamconv: cannot read TEAM.DAT in ")) << r.error;
    EXPECT_TRUE(r.error.ends_with("; run teamconv in the game's folder\n")) << r.error;
    // The failure comes before the creation of the output, so no empty TEAMV3.DAT may remain.
    EXPECT_FALSE(exists("TEAMV3.DAT"));
}

TEST_F(TeamconvTest, ACountThatCannotBeReadEndsTheRunBeforeTeamV3IsTouched)
{
    const std::string old_v3 = new_v3_header(3) + std::string(2 * V3_SIZE, 'o');
    // The count needs two bytes, and these files have none and one.
    for (const std::string& v2 : { std::string(), std::string("\x05", 1) }) {
        for (const bool reuse : { false, true }) {
            SCOPED_TRACE(std::to_string(v2.size()) + (reuse ? " bytes, reused" : " bytes, new"));
            std::filesystem::remove(folder / "TEAMV3.DAT");
            if (reuse)
                write_file(folder / "TEAMV3.DAT", old_v3);
            write_file(folder / "TEAM.DAT", v2);
            // The space answers the report. No y is supplied even with an old TEAMV3.DAT present,
            // because the count is read before the question.
            const ProgramRun r = run("a ");
            EXPECT_EQ(r.exit_status, 1);
            EXPECT_EQ(row(r, 13), "Error reading record # 1");
            EXPECT_EQ(row(r, 14), "Press a key.");
            // An empty row means neither a question nor a total followed: without a count there is
            // nothing to convert.
            EXPECT_EQ(row(r, 15), "");
            EXPECT_TRUE(r.error.starts_with("teamconv: cannot read record 1 of TEAM.DAT in "))
                << r.error;
            EXPECT_EQ(exists("TEAMV3.DAT"), reuse);
            if (reuse) {
                EXPECT_EQ(difference(file("TEAMV3.DAT"), old_v3), "");
            }
        }
    }
}

TEST_F(TeamconvTest, NewFileGetsEveryTeamWithZeroOptionsAndTheHeaderLast)
{
    write_file(folder / "TEAM.DAT", team_file(4, 4));
    // No TEAMV3.DAT exists, so no question comes and the one key is enough.
    const ProgramRun r = run("A");
    EXPECT_EQ(r.exit_status, 0);
    // The count of 4 includes the header record, so it stands for teams 2 to 4, three of them.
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
    // Teams run from record 2 up to the count, so these values give none, and that is no error.
    // The count still goes into the header as it was read: -5 becomes FB FF.
    for (const int count : { 1, 0, -5 }) {
        SCOPED_TRACE(count);
        std::filesystem::remove(folder / "TEAMV3.DAT");
        // Two teams follow the header, so it is the count and not the length of the file that
        // decides.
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
    // Every part of the old file has a fill of its own, so a difference tells which part went
    // wrong.
    const std::string old_header = record(V3_SIZE, count_word(9) + "old identification", '\x11');
    // The options are the last 866 - 574 = 292 bytes of a record. Those of record 2 go to all
    // teams, so the 0x66 options of the old team 3 must disappear.
    const std::string options = record(OPTIONS_SIZE, "coach", '\x22');
    // The count of 3 ends the conversion at record 3. Records 4 and 5 lie behind it and must
    // survive, so the file can't be emptied or cut.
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
    // Just 18 bytes of the header change, 2 of count and 16 of identification. The old text fills
    // bytes 2 to 19, so its last two letters stay, as does the fill after them.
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
    // The file now exists, so this run needs the answer to the question. It takes its options from
    // record 2, where the first run put zeros, and so writes the same bytes again.
    EXPECT_EQ(run("ay\r").exit_status, 0);
    EXPECT_EQ(difference(file("TEAMV3.DAT"), first), "");
}

TEST_F(TeamconvTest, ReusedFileTooShortForRecord2GivesWhatItHadAndZeros)
{
    write_file(folder / "TEAM.DAT", team_file(2, 2));
    const std::string header = new_v3_header(1);
    // The file is 866 + 574 + 4 = 1444 bytes long, and record 2 would end at 1732. Four option
    // bytes are there and the other 288 count as zero.
    write_file(folder / "TEAMV3.DAT", header + std::string(V2_SIZE, 'o') + "opts");

    // The space after the answer is for the report about record 2.
    const ProgramRun r = run("ay\r ");

    // The conversion goes through to the new header, yet the status still tells that a read
    // failed.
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
    // Team 2 alone was read whole. Records 3 and 4 are written, but they don't count as converted.
    EXPECT_EQ(row(r, 17), "1 team converted into TEAMV3.DAT.");
    const std::string zero_options(OPTIONS_SIZE, '\0');
    EXPECT_EQ(
        difference(file("TEAMV3.DAT"),
            new_v3_header(4) + team(2) + zero_options + record(V2_SIZE, team(3).substr(0, 10), '\0')
                + zero_options + std::string(V3_SIZE, '\0')),
        "");
}

TEST_F(TeamconvTest, OnlyTeamsReadWholeAndWrittenWholeCountAsConverted)
{
    // The header claims 8 records, but four teams follow it.
    write_file(folder / "TEAM.DAT", team_file(8, 5));
    // Records 6 to 8 are missing, and each report takes one of the three spaces.
    const ProgramRun r = run("a   ");
    EXPECT_EQ(r.exit_status, 1);
    for (int record = 6; record <= 8; ++record) {
        // A report fills two rows: record 6 starts on row 13, 7 on 15 and 8 on 17, which leaves
        // row 19 for the total.
        EXPECT_EQ(
            row(r, 13 + 2 * (record - 6)), "Error reading record # " + std::to_string(record));
        EXPECT_EQ(row(r, 14 + 2 * (record - 6)), "Press a key.");
    }
    EXPECT_EQ(row(r, 19), "4 teams converted into TEAMV3.DAT.");
    // Standard error names each record too, with the file and why.
    std::istringstream lines(r.error);
    int record = 6;
    for (std::string line; std::getline(lines, line); ++record) {
        EXPECT_TRUE(line.starts_with(
            "teamconv: cannot read record " + std::to_string(record) + " of TEAM.DAT in "))
            << line;
        EXPECT_TRUE(line.ends_with(": the file ends before the record's end")) << line;
    }
    // Starting from 6, three lines lead to 9, so a missing or an extra line fails here.
    EXPECT_EQ(record, 9);
}

TEST_F(TeamconvTest, TheCountIsWrittenOnlyAfterTheLastTeam)
{
    // The run stops at the report for record 3: the teams before it are in the file, the header
    // still says 1.
    write_file(folder / "TEAM.DAT", team_file(3, 2));
    // No key is left for the report, so the input ends while the program waits, which gives status
    // 2 instead of 1.
    const ProgramRun r = run("a");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(row(r, 13), "Error reading record # 3");
    std::string want_header(V3_SIZE, '\0');
    // This is the header as the creation wrote it: count 1, and no identification yet. A run cut
    // short is thus never described as complete by its own header.
    want_header[0] = 1;
    EXPECT_EQ(
        difference(file("TEAMV3.DAT"), want_header + team(2) + std::string(OPTIONS_SIZE, '\0')),
        "");
}

TEST_F(TeamconvTest, NoOrBLeavesBothFilesAndTheirTimesAsTheyWere)
{
    // In the first run n replaces the y before Enter, so the file must not be touched on the first
    // answer.
    for (const char* keys : { "ayn\r", "b" }) {
        SCOPED_TRACE(keys);
        const std::string v2 = team_file(3, 3);
        const std::string v3 = new_v3_header(7) + std::string(V3_SIZE, 'x');
        write_file(folder / "TEAM.DAT", v2);
        write_file(folder / "TEAMV3.DAT", v3);
        // Whole seconds, which every file system and C library keeps as they are.
        const auto long_ago = std::chrono::floor<std::chrono::seconds>(
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
        std::filesystem::last_write_time(folder / "TEAM.DAT", long_ago);
        std::filesystem::last_write_time(folder / "TEAMV3.DAT", long_ago);

        const ProgramRun r = run(keys);

        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(difference(file("TEAM.DAT"), v2), "");
        EXPECT_EQ(difference(file("TEAMV3.DAT"), v3), "");
        // Times are compared as well as bytes, because writing back the same contents would
        // otherwise go unnoticed.
        EXPECT_EQ(std::filesystem::last_write_time(folder / "TEAM.DAT"), long_ago);
        EXPECT_EQ(std::filesystem::last_write_time(folder / "TEAMV3.DAT"), long_ago);
    }
}

TEST_F(TeamconvTest, LowerCaseFilesAreFoundAndTheExistingOneIsUpdated)
{
    write_file(folder / "team.dat", team_file(2, 2));
    // The options are 'o' and not zero, so finding them in the result shows that this file was
    // read.
    write_file(folder / "teamv3.dat", new_v3_header(1) + std::string(V3_SIZE, 'o'));
    const ProgramRun r = run("ay\r");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(
        difference(file("teamv3.dat"), new_v3_header(2) + team(2) + std::string(OPTIONS_SIZE, 'o')),
        "");
    // On a file system that tells case apart, a new TEAMV3.DAT beside the old file would make
    // three entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                  std::filesystem::directory_iterator()),
        2);
}

TEST_F(TeamconvTest, TeamV3ThatCannotBeOpenedForWritingIsReported)
{
    write_file(folder / "TEAM.DAT", team_file(3, 3));
    // A folder can't be opened for writing by any user, so the case also works where the tests run
    // as root.
    std::filesystem::create_directory(folder / "TEAMV3.DAT");
    const ProgramRun r = run("ay\r");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 15), "Continue (y/n) ? Yes");
    EXPECT_EQ(row(r, 16), "Unable to open TEAMV3.DAT");
    // The system's reason for a folder differs between platforms, so the check stops before it.
    EXPECT_TRUE(r.error.starts_with("teamconv: cannot read and write TEAMV3.DAT in ")) << r.error;
}

TEST_F(TeamconvTest, SampleTeamFileConvertsCleanly)
{
    ASSERT_EQ(write_teamconv_samples(folder.path().string()), 0);
    const std::string v2 = file("TEAM.DAT");
    ASSERT_GE(v2.size(), 2u);
    // The casts keep bytes above 127 from turning negative, which would set all the higher bits of
    // the count.
    const int count = static_cast<unsigned char>(v2[0]) | static_cast<unsigned char>(v2[1]) << 8;
    // More than 2 also keeps the message below in the plural: a count of 2 would give "1 team".
    ASSERT_GT(count, 2);
    // A file of exactly this length has no short record, so the run needs no keys for reports.
    EXPECT_EQ(v2.size(), static_cast<std::size_t>(count) * V2_SIZE);

    const ProgramRun r = run("a");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(row(r, 13), std::to_string(count - 1) + " teams converted into TEAMV3.DAT.");
    const std::string v3 = file("TEAMV3.DAT");
    // The loop takes pieces at positions up to the last record, and substr throws when a position
    // lies beyond the end, so a wrong length has to stop the test here.
    ASSERT_EQ(v3.size(), static_cast<std::size_t>(count) * V3_SIZE);
    // Record i starts at (i - 1) times the record size in both files, with 866 on one side and 574
    // on the other.
    for (int i = 2; i <= count; ++i)
        EXPECT_EQ(v3.substr((i - 1) * V3_SIZE, V2_SIZE), v2.substr((i - 1) * V2_SIZE, V2_SIZE));
}
