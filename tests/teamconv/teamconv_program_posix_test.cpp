// The converter with what only POSIX systems have: FIFOs, links, files of another user and a
// file-size limit.
#include "run_program.h"
#include "teamconv_program_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace teamconv_program_fixtures;

TEST_F(TeamconvTest, FilesThatCannotBeOpenedAreReportedAndLeftAlone)
{
    struct Case {
        const char* what;
        void (*prepare)(const std::filesystem::path& place);
        const char* keys;
        int row;
        const char* message;
        const char* then; // the row after the message
        const char* doing; // and the file and reason that standard error names
        const char* name;
        const char* reason;
    };
    // The hint goes to the screen and the shorter advice to standard error. Both belong to
    // TEAM.DAT failures.
    const char* const HINT = "Run teamconv in the game's folder, where its TEAM.DAT is.";
    const char* const ADVICE = "run teamconv in the game's folder";
    // The row tells how far the run came. TEAM.DAT is opened before anything else is shown, so its
    // failures stand on row 13. An existing TEAMV3.DAT first brings the notice and question on
    // rows 13 to 15, which moves its own failure to row 16. Keys after the failure go unused, so
    // "ay\r" also serves the rows that never reach the question.
    const Case cases[] = {
        { "no TEAM.DAT", [](const std::filesystem::path&) {}, "a", 13, "Can't open TEAM.DAT", HINT,
            "cannot read", "TEAM.DAT", "No such file or directory" },
        { "TEAMV3.DAT a folder",
            [](const std::filesystem::path& place) {
                write_file(place / "TEAM.DAT", team_file(3, 3));
                std::filesystem::create_directory(place / "TEAMV3.DAT");
            },
            "ay\r", 16, "Unable to open TEAMV3.DAT", "", "cannot read and write", "TEAMV3.DAT",
            "Is a directory" },
        { "TEAM.DAT a FIFO",
            [](const std::filesystem::path& place) {
                // Opening a FIFO for reading normally waits until some process opens it for
                // writing, and none does here. A converter that opened it like a file would hang
                // instead of reporting.
                ASSERT_EQ(mkfifo((place / "TEAM.DAT").c_str(), 0644), 0);
            },
            "ay\r", 13, "Can't open TEAM.DAT", HINT, "cannot read", "TEAM.DAT",
            "not a regular file" },
        { "TEAM.DAT a folder, beside an old TEAMV3.DAT",
            [](const std::filesystem::path& place) {
                std::filesystem::create_directory(place / "TEAM.DAT");
                // An old TEAMV3.DAT lies ready, yet the run must end at TEAM.DAT without asking
                // about it or changing it.
                write_file(place / "TEAMV3.DAT", new_v3_header(5) + std::string(V3_SIZE, 'o'));
            },
            "ay\r", 13, "Can't open TEAM.DAT", HINT, "cannot read", "TEAM.DAT", "Is a directory" },
        { "TEAMV3.DAT a FIFO",
            [](const std::filesystem::path& place) {
                write_file(place / "TEAM.DAT", team_file(3, 3));
                ASSERT_EQ(mkfifo((place / "TEAMV3.DAT").c_str(), 0644), 0);
            },
            "ay\r", 16, "Unable to open TEAMV3.DAT", "", "cannot read and write", "TEAMV3.DAT",
            "not a regular file" },
        { "TEAMV3.DAT a link to nothing",
            [](const std::filesystem::path& place) {
                write_file(place / "TEAM.DAT", team_file(3, 3));
                // The link counts as an existing TEAMV3.DAT, so the question comes up and the open
                // then fails. Creating ELSEWHERE.DAT through the link would change the folder
                // listing.
                std::filesystem::create_symlink("ELSEWHERE.DAT", place / "TEAMV3.DAT");
            },
            "ay\r", 16, "Unable to open TEAMV3.DAT", "", "cannot read and write", "TEAMV3.DAT",
            "No such file or directory" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a folder of its own, so that nothing prepared for one row is found by the
        // next.
        ScratchDirectory scratch;
        c.prepare(scratch.path());
        // The listing is taken after the preparation, so it holds what the row set up and any
        // later difference comes from the program.
        const std::string before = folder_contents(scratch.path());
        const ProgramRun r = run_program(TEAMCONV, scratch.path(), c.keys);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(screen_row(r.screen, c.row), c.message);
        EXPECT_EQ(screen_row(r.screen, c.row + 1), c.then);
        // The program names its folder with links resolved, so the scratch path has to be made
        // canonical before the texts can be equal. Row 13 picks out the TEAM.DAT failures, which
        // alone end with the advice.
        EXPECT_EQ(r.error,
            std::string("teamconv: ") + c.doing + " " + c.name + " in "
                + std::filesystem::canonical(scratch.path()).string() + ": " + c.reason
                + (c.row == 13 ? std::string("; ") + ADVICE : "") + "\n");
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
    // Both files exist by now, so the handover comes after them. Permissions follow, because the
    // owner's bits are to apply to the user who runs the converter.
    give_to(folder.path(), *user);
    // Write permission alone would be enough to overwrite or empty the file. The converter must
    // also read the options from it, so it has to refuse before it changes anything.
    std::filesystem::permissions(folder / "TEAMV3.DAT", std::filesystem::perms::owner_write);
    const auto long_ago
        = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    // The time is set after the last write to the file, which would have renewed it.
    std::filesystem::last_write_time(folder / "TEAMV3.DAT", long_ago);

    const ProgramRun r = run("ay\r", &*user);

    EXPECT_EQ(r.exit_status, 1);
    // The answer was yes, so the file stays as it is because of the failed open and not because
    // the user declined.
    EXPECT_EQ(row(r, 15), "Continue (y/n) ? Yes");
    EXPECT_EQ(row(r, 16), "Unable to open TEAMV3.DAT");
    EXPECT_EQ(r.error, failure("cannot read and write", "TEAMV3.DAT", "Permission denied"));
    EXPECT_EQ(difference(file("TEAMV3.DAT"), v3), "");
    // The old time also rules out a rewrite with the same bytes, which the comparison of contents
    // can't see.
    EXPECT_EQ(std::filesystem::last_write_time(folder / "TEAMV3.DAT"), long_ago);
}

TEST_F(TeamconvTest, TeamV3ThatIsTeamDatUnderAnotherNameIsRefusedBeforeTheQuestion)
{
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& target, const std::filesystem::path& link);
    };
    // The symbolic link's target is relative to the folder of the link. A hard link is a second
    // name of the same file with nothing to resolve, so comparing resolved paths would miss it:
    // the files themselves have to be compared.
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
        // This removes the name TEAMV3.DAT and not the file behind it, and does nothing on the
        // first pass. Left in place, it would make the next link creation fail.
        std::filesystem::remove(folder / "TEAMV3.DAT");
        // Long enough that every record lies inside it, so that a conversion would change it.
        const std::string v2 = team_file(3, 3);
        // The file holds 3 * 574 + 3 * 866 = 4320 bytes, and three version-3 records need 2598.
        write_file(folder / "TEAM.DAT", v2 + std::string(3 * V3_SIZE, 'v'));
        c.make(folder / "TEAM.DAT", folder / "TEAMV3.DAT");

        // The keys would accept the question if it came, so a missing check would lead to a real
        // conversion that the last comparison catches.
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
    // The two trailing spaces answer the two write reports. A new file keeps the header it was
    // created with, count 1 and zeros, without the identification. A reused one keeps its count of
    // 9 and its old text. Both follow from the header being written last, and not at all once a
    // record has failed.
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
        // The failure of record 3 doesn't stop the run: record 4 is tried and reported too, two
        // rows further down.
        EXPECT_EQ(row(r, c.first_report_row + 2), "Error writing record # 4");
        EXPECT_EQ(row(r, c.first_report_row + 3), "Press a key.");
        EXPECT_EQ(row(r, c.first_report_row + 4), "1 team converted into TEAMV3.DAT.");
        EXPECT_EQ(r.error,
            failure("cannot write record 3 of", "TEAMV3.DAT", "File too large")
                + failure("cannot write record 4 of", "TEAMV3.DAT", "File too large"));
        const std::string v3 = file("TEAMV3.DAT");
        EXPECT_EQ(difference(v3.substr(0, V3_SIZE), c.header), "");
        // Team 2 is complete in both rows. In the reused file its new bytes stand before the
        // options that the record already had.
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
    EXPECT_EQ(r.error, failure("cannot create", "TEAMV3.DAT", "File too large"));
    EXPECT_FALSE(exists("TEAMV3.DAT"));

    // The checks above have already counted, so skipping here gives up the part about permissions
    // alone.
    const std::optional<ProgramUser> user = unprivileged_user();
    if (!user)
        GTEST_SKIP() << "no unprivileged user to run teamconv as in a folder it may not write";
    // A failed EXPECT_FALSE doesn't end the test, so a file from the first run could still be here
    // and would bring up the question.
    std::filesystem::remove(folder / "TEAMV3.DAT");
    // Mode 0755: another user may enter and list the folder but can't create a name in it.
    std::filesystem::permissions(folder.path(),
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
            | std::filesystem::perms::others_exec);
    // Mode 0644 lets that user read TEAM.DAT, so the run gets past it and fails at the creation.
    std::filesystem::permissions(folder / "TEAM.DAT",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
            | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    r = run("a", &*user);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(row(r, 13), "Cannot create TEAMV3.DAT");
    EXPECT_EQ(r.error, failure("cannot create", "TEAMV3.DAT", "Permission denied"));
    EXPECT_FALSE(exists("TEAMV3.DAT"));
}
