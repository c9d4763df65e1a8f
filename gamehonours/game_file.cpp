// Reading the saved-game file. The game list reads the first 5,176 bytes of each record, up to the
// end of the second team's name, and keeps only the description and the team names: a season's
// file runs to hundreds of megabytes, and the rest of every record is player statistics that the
// list never reads. A long list is read by several threads at once (record_reader.h).
#include "game_file.h"

#include "files.h"
#include "record_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace {

// Opens for reading only, and only a regular file: a FIFO, a device or a directory counts as a file
// that cannot be opened, and is never waited on.
GameFileResult open_game_file(const std::string& path, FileHandle& file, std::uint64_t& size)
{
    const FileOpen opened = open_regular_file(path, FileAccess::read, file);
    if (opened == FileOpen::interrupted)
        return GameFileResult::interrupted;
    if (opened != FileOpen::opened)
        return GameFileResult::open_failed;
    const long long bytes = file_size(file.get());
    if (bytes < 0) {
        file.close();
        return GameFileResult::read_failed;
    }
    size = static_cast<std::uint64_t>(bytes);
    return GameFileResult::ok;
}

static_assert(DESCRIPTION_AT + DESCRIPTION_WIDTH <= LIST_BYTES
    && FIRST_TEAM_AT + TEAM_NAME_2_AT + TEAM_NAME_WIDTH <= LIST_BYTES
    && SECOND_TEAM_AT + TEAM_NAME_2_AT + TEAM_NAME_WIDTH <= LIST_BYTES);

// The bytes of a record's first LIST_BYTES that decode_list_entry looks at.
const std::vector<RecordPart> LIST_PARTS
    = { { DESCRIPTION_AT, DESCRIPTION_WIDTH }, { FIRST_TEAM_AT, TEAM_NAME_2_AT + TEAM_NAME_WIDTH },
          { SECOND_TEAM_AT, TEAM_NAME_2_AT + TEAM_NAME_WIDTH } };

// The list's fields of a record's first LIST_BYTES bytes.
GameListEntry decode_list_entry(const std::uint8_t* record)
{
    GameListEntry entry;
    entry.description.assign(record + DESCRIPTION_AT);
    entry.first_team_1.assign(record + FIRST_TEAM_AT + TEAM_NAME_1_AT);
    entry.first_team_2.assign(record + FIRST_TEAM_AT + TEAM_NAME_2_AT);
    entry.second_team_1.assign(record + SECOND_TEAM_AT + TEAM_NAME_1_AT);
    entry.second_team_2.assign(record + SECOND_TEAM_AT + TEAM_NAME_2_AT);
    return entry;
}

// Each record costs a system call, and the calls of separate threads run side by side, so a long
// list is read by several threads, one per core, up to this many: past about twelve, more readers
// no longer make the list faster.
constexpr int MAX_LIST_READERS = 12;
// Fewer records than this per reader, and starting a thread costs more than it saves.
constexpr int RECORDS_PER_READER = 1024;
// A reader takes the next this many records whenever it is free.
constexpr int RECORDS_PER_RUN = 256;

} // namespace

int list_readers(std::int16_t count)
{
    return record_readers(count, RECORDS_PER_READER, MAX_LIST_READERS);
}

// One read of the list's bytes of a record, the game block between them included, costs less
// than a read of each field: a read call costs more than the 4,528 bytes it copies in vain.
GameFileResult read_list_entries(int descriptor, std::uint64_t size, std::int16_t count,
    int readers, GameList& list, SystemError* error)
{
    const int games = std::max<int>(count, 0);
    list.clear();
    list.resize(static_cast<std::size_t>(games));
    const RecordReading reading { read_from(descriptor), size, games, LIST_BYTES, RECORDS_PER_RUN,
        std::clamp(readers, 1, std::max(games, 1)), descriptor, LIST_PARTS };
    // Each entry has its place in the list already, so the readers put them there: no run waits
    // to be handed on, and the list is all the memory the entries take.
    const RunHandling handling { run_slots(reading.readers),
        [&](const RecordRun& records, std::size_t) {
            for (int i = 0; i < records.count; ++i) {
                list[static_cast<std::size_t>(records.first + i)]
                    = decode_list_entry(records.record(i));
            }
        },
        [](std::size_t) {} };
    SystemError reason = FILE_ENDED_EARLY;
    GameFileResult result = GameFileResult::ok;
    try {
        result = read_runs_in_order(reading, handling, reason);
    } catch (const std::bad_alloc&) {
        list.clear(); // entries not yet read are left unwritten
        throw;
    }
    if (result != GameFileResult::ok) {
        list.clear();
        if (error != nullptr)
            *error = reason;
    }
    return result;
}

std::size_t trimmed_length(const std::uint8_t* field, std::size_t width)
{
    const void* zero = std::memchr(field, 0, width);
    std::size_t length
        = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - field) : width;
    while (length > 1 && field[length - 1] == ' ')
        --length;
    return length;
}

std::string trim_field(const std::uint8_t* field, std::size_t width)
{
    return std::string(reinterpret_cast<const char*>(field), trimmed_length(field, width));
}

std::int16_t games_in_size(std::uint64_t size)
{
    std::uint64_t games = size / RECORD_SIZE;
    const std::uint64_t rest = size % RECORD_SIZE;
    if (2 * rest > RECORD_SIZE || (2 * rest == RECORD_SIZE && games % 2 == 1))
        ++games;
    return static_cast<std::int16_t>(std::min<std::uint64_t>(games, MAX_GAMES));
}

GameFileResult count_games(const std::string& path, std::int16_t& count)
{
    FileHandle file;
    std::uint64_t size = 0;
    const GameFileResult result = open_game_file(path, file, size);
    if (result != GameFileResult::ok)
        return result;
    count = games_in_size(size);
    return GameFileResult::ok;
}

GameFileResult read_game_list(const std::string& path, std::int16_t count, GameList& list)
{
    list.clear();
    FileHandle file;
    std::uint64_t size = 0;
    const GameFileResult result = open_game_file(path, file, size);
    if (result != GameFileResult::ok)
        return result;
    return read_list_entries(file.get(), size, count, list_readers(count), list);
}

GameFileResult read_saved_game(const std::string& path, std::int16_t n, SavedGameRecord& record)
{
    assert(n >= 1);
    FileHandle file;
    std::uint64_t size = 0;
    const GameFileResult result = open_game_file(path, file, size);
    if (result != GameFileResult::ok)
        return result;
    return read_game_at(file.get(), n, record);
}

GameFileResult read_game_at(
    int descriptor, std::int16_t n, SavedGameRecord& record, SystemError* error)
{
    assert(n >= 1);
    record.bytes.fill(0);
    const std::uint64_t at = static_cast<std::uint64_t>(n - 1) * RECORD_SIZE;
    if (read_at(descriptor, record.bytes.data(), record.bytes.size(), at) >= 0)
        return GameFileResult::ok;
    if (error != nullptr)
        *error = last_system_error();
    return GameFileResult::read_failed;
}
