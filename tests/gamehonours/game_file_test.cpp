// The saved-game file: field trimming, counting, the game list and the reading of one game.
#include "game_file.h"
#include "game_records.h"
#include "platform.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file of `size` bytes, all zero except the list records written at their places.
void write_sparse_file(const std::filesystem::path& path, std::uint64_t size,
    const std::vector<std::pair<std::uint64_t, Bytes>>& records)
{
    {
        // The inner block closes the new, empty file before it is resized and opened again.
        std::ofstream create(path, std::ios::binary);
    }
    // Growing the file fills it with zero bytes, which take no disk space where the file system
    // supports holes.
    std::filesystem::resize_file(path, size);
    // Opening for output alone would cut the file back to nothing; with input as well, the size
    // just set is kept.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto& [index, record] : records) {
        file.seekp(static_cast<std::streamoff>(index * RECORD_SIZE));
        // Stops a record at the end of the file so that the write cannot lengthen it. The
        // subtraction is unsigned, so a record must not start beyond the size, or the difference
        // would wrap to a huge number.
        file.write(reinterpret_cast<const char*>(record.data()),
            static_cast<std::streamsize>(
                std::min<std::uint64_t>(record.size(), size - index * RECORD_SIZE)));
    }
}

} // namespace

TEST(TrimField, KeepsTextUpToZeroWithoutTrailingBlanks)
{
    struct Case {
        const char* bytes;
        std::size_t width;
        const char* want;
    };
    // The text ends at the first zero byte; after that trailing blanks go and leading ones stay. A
    // field of nothing but blanks keeps one of them, while a field that starts with a zero byte
    // gives an empty text. The width is passed separately because some cases have zero bytes
    // inside.
    const Case cases[] = {
        { "AB   ", 5, "AB" },
        { "     ", 5, " " },
        { "A\0B  ", 5, "A" },
        { "\0AB  ", 5, "" },
        { " AB  ", 5, " AB" },
        { "ABCDE", 5, "ABCDE" },
        { "A B \0", 5, "A B" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim_field(reinterpret_cast<const std::uint8_t*>(c.bytes), c.width), c.want)
            << c.bytes;
}

TEST(GamesInSize, RoundsRecordsHalfToEvenAndStopsAt32767)
{
    struct Case {
        std::uint64_t size;
        std::int16_t want;
    };
    // Exact halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5 gives
    // 4, while one byte more than a half rounds up. The last two cases would wrap to -32768 and 0
    // if the count were narrowed to 16 bits before it was limited.
    const Case cases[] = {
        { 0, 0 },
        { RECORD_SIZE / 2 - 1, 0 },
        { RECORD_SIZE / 2, 0 },
        { RECORD_SIZE / 2 + 1, 1 },
        { RECORD_SIZE, 1 },
        { RECORD_SIZE * 3 / 2, 2 },
        { RECORD_SIZE * 5 / 2, 2 },
        { RECORD_SIZE * 5 / 2 + 1, 3 },
        { RECORD_SIZE * 7 / 2, 4 },
        { RECORD_SIZE * 7, 7 },
        { std::uint64_t { RECORD_SIZE } * 32767, 32767 },
        { std::uint64_t { RECORD_SIZE } * 32768, 32767 },
        { std::uint64_t { RECORD_SIZE } * 65536 + 3, 32767 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(games_in_size(c.size), c.want) << c.size;
}

TEST(CountGames, CountsTheFileAndFailsToOpenWhatIsNoFile)
{
    ScratchDirectory scratch;
    write_sparse_file(scratch / "GAMES.DAT", std::uint64_t { RECORD_SIZE } * 8 + 5, {});
    // Starts at a value that no count can have, so a call that reports ok without setting it is
    // noticed.
    std::int16_t count = -1;
    EXPECT_EQ(count_games((scratch / "GAMES.DAT").string(), count), GameFileResult::ok);
    EXPECT_EQ(count, 8);
    // A file of more than 32,767 games, sparse so that it costs no disk.
    write_sparse_file(scratch / "HUGE.DAT", std::uint64_t { RECORD_SIZE } * 40000, {});
    EXPECT_EQ(count_games((scratch / "HUGE.DAT").string(), count), GameFileResult::ok);
    EXPECT_EQ(count, 32767);

    EXPECT_EQ(count_games((scratch / "MISSING.DAT").string(), count), GameFileResult::open_failed);
    // On POSIX a directory can be opened for reading, so a successful open alone does not show
    // that the path is a file.
    EXPECT_EQ(count_games(scratch.path().string(), count), GameFileResult::open_failed);
}

TEST(ReadGameList, DecodesTheDescriptionAndTeamNamesOfEachRecord)
{
    ScratchDirectory scratch;
    // This record uses literal offsets instead of the layout constants. A wrong constant would
    // move the fields written by list_record and the fields read by the same amount, and the other
    // two records would not reveal it.
    Bytes first(RECORD_SIZE, 0);
    // Spelled out: blank-padded and zero-ended fields at their offsets.
    put_text(first, 0, "Opening night                           ");
    put_text(first, 4568, "Ashford      ");
    put_text(first, 4581, "NOTANAME"); // between the two name fields of the first team
    // The explicit length of 13 carries the bytes after the zero into the record; built from the
    // literal alone, the view would end at the zero. The reader must drop those bytes.
    put_text(first, 4589, std::string_view("Foxes\0xxxxxxx", 13));
    put_text(first, 5142, "Brookvale    ");
    put_text(first, 5163, "Rams         ");
    const Bytes second = list_record("Week 1", "Calder Bay", "Pike", "Dunmore", "Owls");
    // Texts as wide as their fields, with no blank or zero byte inside the field to end them, must
    // come back without losing a character.
    const std::string full_width(40, 'D');
    const std::string full_name(13, 'N');
    const Bytes third = list_record(full_width, full_name, full_name, full_name, full_name);
    write_file(scratch / "GAMEFILE.DAT", file_of({ first, second, third }));

    GameList list;
    ASSERT_EQ(read_game_list((scratch / "GAMEFILE.DAT").string(), 3, list), GameFileResult::ok);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].description.text(), "Opening night");
    EXPECT_EQ(list[0].first_team_1.text(), "Ashford");
    EXPECT_EQ(list[0].first_team_2.text(), "Foxes");
    EXPECT_EQ(list[0].second_team_1.text(), "Brookvale");
    EXPECT_EQ(list[0].second_team_2.text(), "Rams");
    EXPECT_EQ(list[1].description.text(), "Week 1");
    EXPECT_EQ(list[1].first_team_1.text(), "Calder Bay");
    EXPECT_EQ(list[1].second_team_2.text(), "Owls");
    EXPECT_EQ(list[2].description.text(), full_width);
    EXPECT_EQ(list[2].first_team_1.text(), full_name);
    EXPECT_EQ(list[2].second_team_2.text(), full_name);
}

TEST(ReadGameList, ReadsMissingBytesOfTheLastRecordsAsZero)
{
    ScratchDirectory scratch;
    const Bytes game = list_record("Complete", "Ashford", "Foxes", "Brookvale", "Rams");
    Bytes cut = list_record("Cut short", "Calder Bay", "Pike", "Dunmore", "Owls");
    // The file ends 8 bytes into the first team's name in the second record.
    cut.resize(FIRST_TEAM_AT + 8);
    write_file(scratch / "GAMEFILE.DAT", file_of({ game, cut }));

    GameList list;
    // Three games are asked of a file that holds one and part of a second. Bytes past the file's
    // known size read as zero, so "Calder Bay" is cut to "Calder B" and the third entry is empty;
    // that is not an error.
    ASSERT_EQ(read_game_list((scratch / "GAMEFILE.DAT").string(), 3, list), GameFileResult::ok);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].second_team_2.text(), "Rams");
    EXPECT_EQ(list[1].description.text(), "Cut short");
    EXPECT_EQ(list[1].first_team_1.text(), "Calder B");
    EXPECT_EQ(list[1].first_team_2.text(), "");
    EXPECT_EQ(list[1].second_team_1.text(), "");
    EXPECT_EQ(list[2].description.text(), "");
}

TEST(ReadGameList, ReadsEveryRecordOfAFileOfManyMegabytesByAnyNumberOfReaders)
{
    ScratchDirectory scratch;
    constexpr int GAMES = 1500; // about 30 MB, sparse
    std::vector<std::pair<std::uint64_t, Bytes>> records;
    for (int n = 0; n < GAMES; ++n) {
        const std::string number = std::to_string(n + 1);
        Bytes record = list_record("Game " + number, "Home" + number, "H", "Away" + number, "A");
        // Keeps only the front of the record, which holds all the listed fields, so the rest of
        // each game stays an unwritten hole.
        record.resize(LIST_BYTES);
        records.emplace_back(n, record);
    }
    // The file ends inside the description of the last game.
    const std::uint64_t size = std::uint64_t { RECORD_SIZE } * (GAMES - 1) + 6;
    // Only 6 bytes of the last record fit, so "Game 1500" is stored as "Game 1".
    write_sparse_file(scratch / "GAMEFILE.DAT", size, records);
    const std::string path = (scratch / "GAMEFILE.DAT").string();

    const auto expect_every_game = [](const GameList& list, int readers) {
        // A failed assertion leaves just this lambda, which is enough to keep the indexing below
        // within the list.
        ASSERT_EQ(list.size(), std::size_t { GAMES }) << readers << " readers";
        for (int n = 0; n < GAMES - 1; ++n) {
            const std::string number = std::to_string(n + 1);
            ASSERT_EQ(list[n].description.text(), "Game " + number) << readers << " readers";
            ASSERT_EQ(list[n].first_team_1.text(), "Home" + number) << readers << " readers";
            ASSERT_EQ(list[n].second_team_1.text(), "Away" + number) << readers << " readers";
            ASSERT_EQ(list[n].second_team_2.text(), "A") << readers << " readers";
        }
        EXPECT_EQ(list.back().description.text(), "Game 1") << readers << " readers";
        EXPECT_EQ(list.back().first_team_1.text(), "") << readers << " readers";
    };
    GameList list;
    // The same list is filled again by each later call, so the size check also shows that a read
    // replaces the old entries and does not append to them.
    ASSERT_EQ(read_game_list(path, GAMES, list), GameFileResult::ok);
    expect_every_game(list, list_readers(GAMES));
    // The descriptor serves all the calls of the loop, so it has to stay open and is closed here
    // at the end.
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // More readers than games: one per game.
    for (const int readers : { 1, 2, 3, 8, 1499, 4000 }) {
        // The reader counts cover a single reader, even and uneven shares, and more readers than
        // there is work for. With 1499 readers for 1500 games, one of them has to take two.
        ASSERT_EQ(read_list_entries(descriptor, size, GAMES, readers, list), GameFileResult::ok);
        expect_every_game(list, readers);
    }
    ::close(descriptor);
}

TEST(ListReaders, OneForAShortListAndOnePerCoreUpToTwelveForALongOne)
{
    // Applies the same limits as the code under test, so the expectations hold on a machine with
    // any number of cores.
    const int cores = std::clamp(usable_cores(), 1, 12);
    EXPECT_EQ(list_readers(0), 1);
    EXPECT_EQ(list_readers(2047), 1);
    // The second reader comes in exactly at 2048 games. With a single usable core the expected
    // number stays 1.
    EXPECT_EQ(list_readers(2048), std::min(cores, 2));
    EXPECT_EQ(list_readers(32767), cores);
}

TEST(ReadSavedGame, ReadsTheRecordAndZeroesWhatTheFileLacks)
{
    ScratchDirectory scratch;
    Bytes first(RECORD_SIZE, 0x11);
    // Half a record after a whole one: game 2 exists in part and must still be readable.
    Bytes second(RECORD_SIZE / 2, 0x22); // a file of 1.5 records
    write_file(scratch / "GAMEFILE.DAT", file_of({ first, second }));

    SavedGameRecord record;
    ASSERT_EQ(read_saved_game((scratch / "GAMEFILE.DAT").string(), 1, record), GameFileResult::ok);
    EXPECT_EQ(record.bytes.front(), 0x11);
    EXPECT_EQ(record.bytes.back(), 0x11);
    // Reuses the record that game 1 filled with 0x11, so the zeros expected in the second half
    // prove that old bytes are cleared and not just left unread.
    ASSERT_EQ(read_saved_game((scratch / "GAMEFILE.DAT").string(), 2, record), GameFileResult::ok);
    EXPECT_EQ(record.bytes[0], 0x22);
    EXPECT_EQ(record.bytes[RECORD_SIZE / 2 - 1], 0x22);
    EXPECT_EQ(record.bytes[RECORD_SIZE / 2], 0);
    EXPECT_EQ(record.bytes.back(), 0);
    EXPECT_EQ(
        read_saved_game((scratch / "OTHER.DAT").string(), 1, record), GameFileResult::open_failed);
}
