#include "files.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int replace_with(const fs::path& path, std::string_view bytes)
{
    FileReplacement replacement;
    const int begun = replacement.begin(path.string());
    if (begun != REPLACE_DONE)
        return begun;
    if (!replacement.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        return REPLACE_FAILED;
    return replacement.commit();
}

}

TEST(OpenRegularFile, OpensOnlyRegularFilesAndLinksToThem)
{
    ScratchDirectory folder;
    write_file(folder / "file", "x"s);
    fs::create_symlink("file", folder / "link");
    fs::create_symlink("nothing", folder / "dangling");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        FileOpen want;
    };
    const Case cases[] = {
        { "file", FileOpen::opened },
        { "link", FileOpen::opened },
        { "missing", FileOpen::missing },
        { "dangling", FileOpen::missing },
        { "folder", FileOpen::refused },
        // An ordinary open of a FIFO without a writer waits for ever.
        { "fifo", FileOpen::refused },
    };
    for (const Case& c : cases)
        for (FileAccess access : { FileAccess::read, FileAccess::read_write }) {
            FileHandle file;
            EXPECT_EQ(open_regular_file((folder / c.name).string(), access, file), c.want)
                << c.name;
            EXPECT_EQ(static_cast<bool>(file), c.want == FileOpen::opened) << c.name;
        }
}

TEST(FileReplacement, ReplacesTheTargetOfALinkAndKeepsTheLink)
{
    ScratchDirectory folder;
    fs::create_directory(folder / "season");
    write_file(folder / "season" / "texts", "old"s);
    fs::create_symlink("season/texts", folder / "link");
    ASSERT_EQ(replace_with(folder / "link", "new"), REPLACE_DONE);
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(read_file(folder / "season" / "texts"), "new");
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string> { "link", "season" }));
    EXPECT_EQ(names_in(folder / "season"), std::vector<std::string> { "texts" });
}

TEST(FileReplacement, TakesOverALeftoverButNotAReplacementUnderWay)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    // What a killed replacement leaves: its temporary file, with nobody holding its lock.
    write_file(folder / "file.tmp", "half"s);
    {
        FileReplacement under_way;
        ASSERT_EQ(under_way.begin(path.string()), REPLACE_DONE);
        EXPECT_EQ(replace_with(path, "second"), REPLACE_BUSY);
        EXPECT_EQ(read_file(path), "old");
    }
    // Going without a commit removes the temporary file and changes nothing.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string> { "file" });
    EXPECT_EQ(read_file(path), "old");
    ASSERT_EQ(replace_with(path, "new"), REPLACE_DONE);
    EXPECT_EQ(read_file(path), "new");
}

TEST(FileReplacement, KeepsTheModeAndRefusesAFileWithoutWriteBits)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_EQ(replace_with(path, "new"), REPLACE_DONE);
    EXPECT_EQ(fs::status(path).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(replace_with(path, "newer"), REPLACE_READ_ONLY);
    EXPECT_EQ(read_file(path), "new");
}

TEST(FileReplacement, KeepsTheOwnerAndGroup)
{
    const std::optional<ProgramUser> user = unprivileged_user();
    if (geteuid() != 0 || !user)
        GTEST_SKIP() << "only root can give a file to another user";
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    write_file(path, "old"s);
    give_to(path, *user);
    ASSERT_EQ(replace_with(path, "new"), REPLACE_DONE);
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, user->uid);
    EXPECT_EQ(status.st_gid, user->gid);
}

TEST(FileReplacement, CommitNewNeverReplacesAFile)
{
    ScratchDirectory folder;
    write_file(folder / "taken", "mine"s);
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin((folder / "first").string()), REPLACE_DONE);
    ASSERT_TRUE(replacement.write(reinterpret_cast<const std::uint8_t*>("new"), 3));
    replacement.retarget((folder / "taken").string());
    EXPECT_EQ(replacement.commit_new(), REPLACE_EXISTS);
    EXPECT_EQ(read_file(folder / "taken"), "mine");
    replacement.retarget((folder / "free").string());
    ASSERT_EQ(replacement.commit_new(), REPLACE_DONE);
    EXPECT_EQ(read_file(folder / "free"), "new");
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string> { "free", "taken" }));
}

TEST(KeepBackup, KeepsTheFileWholeAndReplacesAnOlderBackup)
{
    ScratchDirectory folder;
    write_file(folder / "file", "damaged\x01"s);
    write_file(folder / "file.bak", "older"s);
    ASSERT_TRUE(keep_backup((folder / "file").string(), (folder / "file.bak").string()));
    EXPECT_EQ(read_file(folder / "file.bak"), "damaged\x01"s);
    EXPECT_EQ(read_file(folder / "file"), "damaged\x01"s);
}

TEST(FileIdentity, NoticesAFileReplacedRewrittenCreatedOrRemoved)
{
    ScratchDirectory folder;
    const fs::path path = folder / "file";
    const FileIdentity absent = identify_file(path.string());
    write_file(path, "one"s);
    const FileIdentity first = identify_file(path.string());
    EXPECT_FALSE(same_identity(absent, first));
    EXPECT_TRUE(same_identity(first, identify_file(path.string())));
    write_file(path, "longer"s);
    EXPECT_FALSE(same_identity(first, identify_file(path.string())));
    const FileIdentity rewritten = identify_file(path.string());
    ASSERT_EQ(replace_with(path, "longer"), REPLACE_DONE);
    EXPECT_FALSE(same_identity(rewritten, identify_file(path.string())));
    fs::remove(path);
    EXPECT_TRUE(same_identity(absent, identify_file(path.string())));
}
