// The saved-game file where POSIX shows what became of it: the signal handlers a read leaves, the
// descriptors that the process holds, and a file whose pages are not in memory.
#include "files.h"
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
    // As if the file had shrunk from 12 games, or from 600 (three runs, so that two readers both
    // map), to 2 between the count and the list: the records past its end cannot be read,
    // whichever reader comes to them.
    struct sigaction before { };
    ::sigaction(SIGBUS, nullptr, &before);
    for (const int games : { 12, 600 }) {
        for (const int readers : { 1, 2, 5, 12 }) {
            GameList list;
            EXPECT_EQ(read_list_entries(descriptor, std::uint64_t { RECORD_SIZE } * games,
                          static_cast<std::int16_t>(games), readers, list),
                GameFileResult::read_failed)
                << games << " games, " << readers << " readers";
            EXPECT_TRUE(list.empty());
        }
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

TEST(ReadGameList, ListsAFileWhosePagesAreNotInMemoryAsOneWhosePagesAre)
{
    // One run, and three (about 14 MB).
    for (const int games : { 200, 700 }) {
        ScratchDirectory scratch;
        std::vector<Bytes> records;
        for (int n = 0; n < games; ++n) {
            const std::string number = std::to_string(n + 1);
            records.push_back(
                list_record("Game " + number, "Home" + number, "H", "Away" + number, "A"));
        }
        // The file ends inside the second team's first name of the last game.
        records.back().resize(SECOND_TEAM_AT + 3);
        write_file(scratch / "GAMEFILE.DAT", file_of(records));
        const std::string path = (scratch / "GAMEFILE.DAT").string();
        const std::uint64_t size = std::filesystem::file_size(path);
        const int descriptor = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
        for (const int readers : { 1, 2, 12 }) {
            // Written back, then dropped from memory, so that the list reads it from the disk.
            ASSERT_EQ(::fdatasync(descriptor), 0);
            ASSERT_EQ(::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED), 0);
            if (in_memory(descriptor, 0) || in_memory(descriptor, size - 1)) {
                ::close(descriptor);
                GTEST_SKIP() << "this file system keeps the file's pages in memory";
            }
            GameList list;
            ASSERT_EQ(read_list_entries(
                          descriptor, size, static_cast<std::int16_t>(games), readers, list),
                GameFileResult::ok);
            ASSERT_EQ(list.size(), static_cast<std::size_t>(games));
            for (int n = 0; n < games; ++n) {
                const std::string number = std::to_string(n + 1);
                const bool last = n + 1 == games;
                const std::string at = std::to_string(games) + " games, " + std::to_string(readers)
                    + " readers, game " + number;
                ASSERT_EQ(list[n].description.text(), "Game " + number) << at;
                ASSERT_EQ(list[n].first_team_1.text(), "Home" + number) << at;
                ASSERT_EQ(list[n].second_team_1.text(), last ? "Awa" : "Away" + number) << at;
                ASSERT_EQ(list[n].second_team_2.text(), last ? "" : "A") << at;
            }
        }
        ::close(descriptor);
    }
}
