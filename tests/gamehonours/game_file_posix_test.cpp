// The saved-game file where POSIX shows what became of it: the signal handlers a read leaves and
// the descriptors that the process holds.
#include "game_file.h"
#include "game_records.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::size_t open_descriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

TEST(ReadGameList, FailsWhenTheFileEndsBeforeTheSizeItHadWhenOpened)
{
    ScratchDirectory scratch;
    write_file(scratch / "GAMEFILE.DAT",
        file_of({ list_record("A", "B", "C", "D", "E"), list_record("F", "G", "H", "I", "J") }));
    const int descriptor = ::open((scratch / "GAMEFILE.DAT").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // As if the file had shrunk from 12 games to 2 between the count and the list: the records past
    // its end cannot be read, whichever reader comes to them.
    struct sigaction before { };
    ::sigaction(SIGBUS, nullptr, &before);
    for (const int readers : { 1, 2, 5, 12 }) {
        GameList list;
        EXPECT_EQ(
            read_list_entries(descriptor, std::uint64_t { RECORD_SIZE } * 12, 12, readers, list),
            GameFileResult::read_failed)
            << readers << " readers";
        EXPECT_TRUE(list.empty());
    }
    struct sigaction after { };
    ::sigaction(SIGBUS, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    ::close(descriptor);
}

TEST(GameFile, ClosesTheFileAfterEveryUseAlsoWhenItFails)
{
    ScratchDirectory scratch;
    write_file(scratch / "GAMEFILE.DAT", file_of({ list_record("A", "B", "C", "D", "E") }));
    const std::string path = (scratch / "GAMEFILE.DAT").string();
    const std::size_t before = open_descriptors();
    std::int16_t count = 0;
    GameList list;
    SavedGameRecord record;
    EXPECT_EQ(count_games(path, count), GameFileResult::ok);
    EXPECT_EQ(read_game_list(path, count, list), GameFileResult::ok);
    EXPECT_EQ(read_saved_game(path, 1, record), GameFileResult::ok);
    EXPECT_EQ(count_games(scratch.path().string(), count), GameFileResult::open_failed);
    EXPECT_EQ(read_game_list(scratch.path().string(), 1, list), GameFileResult::open_failed);
    EXPECT_EQ(open_descriptors(), before);
}
