// textedit --export and --import with a FIFO under the name of XTRATEXT.DAT, which only POSIX
// systems make.
#include "run_program.h"
#include "text_file_program_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace text_file_program_fixtures;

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
        for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--export" },
                 { "--export", "out.txt" }, { "--import", "texts.txt" } }) {
            const ProgramRun result = folder.run(arguments);
            EXPECT_EQ(result.exit_status, 1) << arguments[0];
            EXPECT_EQ(result.screen, "");
            EXPECT_EQ(result.error,
                "textedit: cannot read XTRATEXT.DAT in "
                    + fs::canonical(folder.directory.path()).string() + ": "
                    + (fifo ? "not a regular file" : "Is a directory")
                    + "; it is left as it was\n");
        }
        EXPECT_FALSE(fs::exists(folder.directory / "out.txt"));
        EXPECT_EQ(
            fs::symlink_status(path).type(), fifo ? fs::file_type::fifo : fs::file_type::directory);
    }
}
