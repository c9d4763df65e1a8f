/*
 * Checks that only ASCII letters match regardless of case: É does not find é.
 */
#include "dos_files.h"

#include "run_program.h"

#include <gtest/gtest.h>

TEST(FindDosFile, OnlyLettersAToZFold)
{
    ScratchDirectory folder;
    write_file(folder / "\xC3\xA9t\xC3\xA9.dat", "");
    EXPECT_EQ(find_dos_file(folder.path().string(), "\xC3\x89T\xC3\x89.DAT"),
        folder.path().string() + "/\xC3\x89T\xC3\x89.DAT");
}
