// The command line's answers when standard output cannot take them.
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

TEST(CommandLine, HelpAndVersionThatCannotBeWrittenSaySoAndEndWithOne)
{
    ScratchDirectory folder;
    for (const std::string program : { "textedit", "gamehonours", "teamconv" }) {
        for (const std::string answer : { "help", "version" }) {
            const std::string error_file = (folder / "error").string();
            // With exec the shell becomes the program, so the status that system() gives is the
            // program's own. Every write to /dev/full fails with ENOSPC, whose text ends the
            // expected message; standard error goes to a file of its own so that it can be read
            // back.
            const std::string command = "exec '" PROGRAM_DIR "/" + program + "' --" + answer
                + " >/dev/full 2>'" + error_file + "'";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status)) << command;
            EXPECT_EQ(WEXITSTATUS(status), 1) << command;
            EXPECT_EQ(read_file(error_file),
                program + ": cannot write the " + answer + ": No space left on device\n");
        }
    }
}
