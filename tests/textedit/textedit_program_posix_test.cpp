// Whole sessions of textedit that meet what only POSIX systems have: a signal while an edit is
// open, and another editor's lock on the temporary file.
#include "run_program.h"
#include "textedit_program_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using namespace std::string_literals;
namespace fs = std::filesystem;
using namespace textedit_program_fixtures;

TEST(TextEditRecovery, KeepsTheGameTextOpenInTheEditorAsAnEmptySlot)
{
    GameFolder folder;
    write_file(folder.directory / "XTRATEXT.DAT", one_record(662, "Mine"));
    RunningProgram editor(PROGRAM_DIR "/textedit", folder.directory.path());
    editor.send("2662\r\0<"s);
    ASSERT_TRUE(editor.wait_until_waiting_for_keys());
    editor.send_signal(SIGTERM);
    const ProgramRun run = editor.finish();
    EXPECT_EQ(run.exit_status, 128 + SIGTERM);
    EXPECT_EQ(read_file(folder.directory / "XTRATEXT.SAV"), "\0\0"s);
    EXPECT_EQ(folder.xtratext(), one_record(662, "Mine"));
}

TEST(TextEditSave, AFailedSaveSaysSoAndKeepsTheEdits)
{
    GameFolder folder;
    // Another editor's save under way holds the lock of the temporary file.
    const fs::path temporary = folder.directory / "XTRATEXT.DAT.tmp";
    write_file(temporary, "another save"s);
    const int other_save = open(temporary.c_str(), O_RDWR);
    ASSERT_EQ(flock(other_save, LOCK_EX), 0);
    ProgramRun run = folder.run("2662\rZ\x1b"
                                "0\r0"s);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(
        screen_row(run.screen, 17), std::string(23, ' ') + "Press the letter of your choice:");
    EXPECT_EQ(screen_row(run.screen, 18).rfind("Cannot write XTRATEXT.DAT in ", 0), 0u);
    const std::string ending = "another program is saving it. Press a key.";
    const std::string next_row = screen_row(run.screen, 19);
    const std::string message
        = screen_row(run.screen, 18) + (next_row.empty() ? "" : " " + next_row);
    EXPECT_EQ(message.substr(message.size() - ending.size()), ending) << run.screen;

    // Escape leaves as 0 does; the key after the message brings the menu back.
    run = folder.run("2662\rZ\x1b"
                     "0\r\x1b"
                     "k2"s);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(screen_row(run.screen, 4), list_row(662, "hit", "Zdld> lines up <pwp> with a bi"));
    EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT"));
    EXPECT_EQ(read_file(temporary), "another save");
    close(other_save);
}
