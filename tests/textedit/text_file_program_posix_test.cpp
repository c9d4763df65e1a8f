// textedit --export and --import with what only POSIX systems make: FIFOs and devices, links,
// file-size limits.
#include "file_size_limit.h"
#include "run_program.h"
#include "text_file_program_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace std::string_literals;
namespace fs = std::filesystem;
using namespace text_file_program_fixtures;

// The program must tell an XTRATEXT.DAT that it cannot read from one that is absent: treating it
// as absent would let an export leave out the user's texts and an import replace what is there.
TEST(TextFileRuns, BothRefuseAnXtratextThatCannotBeRead)
{
    for (const bool fifo : { false, true }) {
        GameFolder folder;
        const fs::path path = folder.directory / "XTRATEXT.DAT";
        if (fifo)
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        else
            fs::create_directory(path);
        write_file(folder.directory / "texts.txt", "86 \"new\"\n");
        // The first entry names its type so that the element type of the list can be deduced. All
        // three forms must stop at XTRATEXT.DAT before they write anything.
        for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--export" },
                 { "--export", "out.txt" }, { "--import", "texts.txt" } }) {
            const ProgramRun result = folder.run(arguments);
            EXPECT_EQ(result.exit_status, 1) << arguments[0];
            EXPECT_EQ(result.screen, "");
            // canonical() resolves links in the path of the scratch folder, as the message gives
            // the resolved path.
            EXPECT_EQ(result.error,
                "textedit: cannot read XTRATEXT.DAT in "
                    + fs::canonical(folder.directory.path()).string() + ": "
                    + (fifo ? "not a regular file" : "Is a directory")
                    + "; it is left as it was\n");
        }
        EXPECT_FALSE(fs::exists(folder.directory / "out.txt"));
        // symlink_status looks at the name without opening it, so the check itself cannot wait on
        // the FIFO.
        EXPECT_EQ(
            fs::symlink_status(path).type(), fifo ? fs::file_type::fifo : fs::file_type::directory);
    }
}

// Opening a FIFO for writing waits until a reader comes, and here none does: a program that opened
// it first would hang this test instead of failing it.
TEST(TextFileRuns, ExportRefusesDevicesAndFifosWithoutWaiting)
{
    GameFolder folder;
    ASSERT_EQ(mkfifo((folder.directory / "fifo").c_str(), 0644), 0);
    // /dev/null is an absolute path, so it means the device whatever folder the program runs in.
    for (const std::string name : { "fifo", "/dev/null" }) {
        const ProgramRun result = folder.run({ "--export", name });
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.error,
            "textedit: " + name + " is not written: it is a device or a FIFO (--export - > " + name
                + " writes to it)\n");
    }
    EXPECT_EQ(fs::symlink_status(folder.directory / "fifo").type(), fs::file_type::fifo);
}

TEST(TextFileRuns, ExportRefusesWhatIsAGameFileUnderAnotherName)
{
    GameFolder folder;
    write_file(folder.directory / "xtratext.dat", "\0\0"s);
    fs::create_symlink("LEAGUE.DAT", folder.directory / "colours.txt");
    fs::create_hard_link(folder.directory / "xtratext.dat", folder.directory / "mine.txt");
    // A link to nothing yet would make the file of that name.
    fs::create_symlink("sub/teamv3.dat", folder.directory / "teams.txt");
    // With this folder in place the link's target could be created, so only the program's own
    // check keeps sub/teamv3.dat from appearing.
    fs::create_directory(folder.directory / "sub");
    const std::string before = folder_contents(folder.directory.path());
    // A symbolic link is judged by the name it leads to, given in capitals. A hard link has no
    // such name, so it must be recognised as the same file as xtratext.dat, whose name is given as
    // it stands in the folder.
    const std::pair<const char*, const char*> cases[] = {
        { "colours.txt", "LEAGUE.DAT is the name of a game file" },
        { "mine.txt", "it is the game file xtratext.dat" },
        { "teams.txt", "TEAMV3.DAT is the name of a game file" },
    };
    for (const auto& [name, why] : cases) {
        const ProgramRun result = folder.run({ "--export", name });
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.error, "textedit: "s + name + " is not written: " + why + "\n");
    }
    EXPECT_EQ(folder_contents(folder.directory.path()), before);
}

TEST(TextFileRuns, AFailedExportLeavesTheEarlierExportWhole)
{
    GameFolder folder;
    // Starts with the mark of an export, so the program agrees to write over it and the failure
    // comes from the write itself.
    const std::string earlier = "# The texts of textedit.\n86 \"mine\"\n";
    write_file(folder.directory / "texts.txt", earlier);
    // A file size limit, which the program inherits, makes the write fail part way.
    const ProgramRun result = [&] {
        // Lives only inside the lambda, around the one run that has to fail. 1000 bytes are too
        // few for the whole export.
        const FileSizeLimit limit(1000);
        EXPECT_TRUE(limit.set());
        return folder.run({ "--export", "texts.txt" });
    }();
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.error, "textedit: texts.txt cannot be written: File too large\n");
    EXPECT_EQ(read_file(folder.directory / "texts.txt"), earlier);
    // The unfinished new file must not stay behind, and the old one must not have been touched
    // before the new one was complete.
    EXPECT_FALSE(fs::exists(folder.directory / "texts.txt.tmp"));
}

TEST(TextFileRuns, ImportOfAnEndlessInputEndsAtTheLimit)
{
    GameFolder folder;
    // /dev/zero never reports an end, so the limit has to be applied while reading; a size asked
    // for beforehand would not help.
    const ProgramRun result = folder.run({ "--import", "/dev/zero" });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.error,
        "textedit: /dev/zero is larger than 16 MiB, the most that --import reads; nothing was "
        "written\n");
    EXPECT_EQ(
        folder.run({ "--import", "." }).error, "textedit: . cannot be read: Is a directory\n");
    EXPECT_FALSE(fs::exists(folder.directory / "XTRATEXT.DAT"));
}
