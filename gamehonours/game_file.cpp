// Reading the saved-game file. The game list reads the first 5,176 bytes of each record, up to the
// end of the second team's name, and keeps only the description and the team names: a season's
// file runs to hundreds of megabytes, and the rest of every record is player statistics that the
// list never reads. Each record is one read call into a buffer of the reader's own, and a long
// list is read by several threads at once; nothing of the file is mapped, so a large file needs
// no more address space than a small one.
#include "game_file.h"

#include "files.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Opens for reading only, and only a regular file: a FIFO, a device or a directory counts as a file
// that cannot be opened, and is never waited on.
int open_game_file(const std::string& path, FileHandle& file, std::uint64_t& size)
{
    if (open_regular_file(path, FileAccess::read, file) != FileOpen::opened)
        return GAME_FILE_OPEN_FAILED;
    const long long bytes = file_size(file.get());
    if (bytes < 0) {
        file.close();
        return GAME_FILE_READ_FAILED;
    }
    size = static_cast<std::uint64_t>(bytes);
    return GAME_FILE_OK;
}

static_assert(DESCRIPTION_AT + DESCRIPTION_WIDTH <= LIST_BYTES
    && FIRST_TEAM_AT + TEAM_NAME_2_AT + TEAM_NAME_WIDTH <= LIST_BYTES
    && SECOND_TEAM_AT + TEAM_NAME_2_AT + TEAM_NAME_WIDTH <= LIST_BYTES);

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

// Reads the entries of records first to end - 1 (from 0) of a file of `size` bytes into `list`,
// which holds empty entries for them; records the file ends before stay empty. One read of the
// list's bytes of a record, the game block between them included, costs less than a read of each
// field: a read call costs more than the 4,528 bytes it copies in vain. On a failure `error`
// says why.
int read_list_run(
    int descriptor, std::uint64_t size, int first, int end, GameListEntry* list, SystemError& error)
{
    std::array<std::uint8_t, LIST_BYTES> bytes;
    for (int n = first; n < end; ++n) {
        const std::uint64_t at = static_cast<std::uint64_t>(n) * RECORD_SIZE;
        if (at >= size)
            break;
        const auto present
            = static_cast<std::size_t>(std::min<std::uint64_t>(LIST_BYTES, size - at));
        // Fewer bytes than the size had when the file was opened: it shrank, or the read failed.
        const long long got = read_at(descriptor, bytes.data(), present, at);
        if (got != static_cast<long long>(present)) {
            error = got < 0 ? last_system_error() : FILE_ENDED_EARLY;
            return GAME_FILE_READ_FAILED;
        }
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(present), bytes.end(), 0);
        list[n] = decode_list_entry(bytes.data());
    }
    return GAME_FILE_OK;
}

// Each record costs a system call, and the calls of separate threads run side by side, so a long
// list is read by several threads, one per core, up to this many: past about twelve, more readers
// no longer make the list faster.
constexpr int MAX_LIST_READERS = 12;
// Fewer records than this per reader, and starting a thread costs more than it saves.
constexpr int RECORDS_PER_READER = 1024;
// Each reader takes the next this many records whenever it is free. A reader that waits for a
// core (a new thread often waits behind the one that started it) then reads less, instead of
// holding the whole list up with a fixed share.
constexpr int RECORDS_PER_RUN = 64;

// One reading of the list, shared by its readers.
struct ListReading {
    int descriptor;
    std::uint64_t size;
    std::vector<GameListEntry>& list;
    std::atomic<int> next_record { 0 };
    std::atomic<int> result { GAME_FILE_OK };
    std::mutex failing; // held to set result and error by the first reader that fails
    SystemError error = FILE_ENDED_EARLY;
};

// A reader that ran out of memory: the list is given up and the lack told by the thread that asked
// for it.
constexpr int LIST_OUT_OF_MEMORY = -1;

void fail_list(ListReading& reading, int result, SystemError error)
{
    const std::lock_guard lock(reading.failing);
    if (reading.result == GAME_FILE_OK) {
        reading.error = error;
        reading.result = result;
    }
}

// Every reader, the first thread's included, catches its own lack of memory: an exception must
// not leave a thread.
void read_list_runs(ListReading& reading) noexcept
{
    const int games = static_cast<int>(reading.list.size());
    try {
        while (reading.result.load() == GAME_FILE_OK) {
            const int first = reading.next_record.fetch_add(RECORDS_PER_RUN);
            if (first >= games)
                return;
            const int end = std::min(first + RECORDS_PER_RUN, games);
            SystemError error = FILE_ENDED_EARLY;
            const int result = read_list_run(
                reading.descriptor, reading.size, first, end, reading.list.data(), error);
            if (result != GAME_FILE_OK)
                fail_list(reading, result, error);
        }
    } catch (const std::bad_alloc&) {
        fail_list(reading, LIST_OUT_OF_MEMORY, FILE_ENDED_EARLY);
    }
}

} // namespace

int list_readers(std::int16_t count)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(std::min(cores, count / RECORDS_PER_READER), 1, MAX_LIST_READERS);
}

int read_list_entries(int descriptor, std::uint64_t size, std::int16_t count, int readers,
    std::vector<GameListEntry>& list, SystemError* error)
{
    list.assign(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)), GameListEntry {});
    readers = std::clamp(readers, 1, std::max(static_cast<int>(list.size()), 1));
    ListReading reading { descriptor, size, list, {}, {}, {}, FILE_ENDED_EARLY };
    std::vector<std::thread> threads;
    for (int reader = 1; reader < readers; ++reader) {
        try {
            threads.emplace_back(read_list_runs, std::ref(reading));
        } catch (const std::exception&) {
            break; // no more threads, or no memory for one, to be had: those there read it all
        }
    }
    read_list_runs(reading);
    for (std::thread& thread : threads)
        thread.join();

    if (reading.result != GAME_FILE_OK) {
        list.clear();
        if (reading.result == LIST_OUT_OF_MEMORY)
            throw std::bad_alloc();
        if (error != nullptr)
            *error = reading.error;
    }
    return reading.result;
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

int count_games(const std::string& path, std::int16_t& count)
{
    FileHandle file;
    std::uint64_t size = 0;
    const int result = open_game_file(path, file, size);
    if (result != GAME_FILE_OK)
        return result;
    count = games_in_size(size);
    return GAME_FILE_OK;
}

int read_game_list(const std::string& path, std::int16_t count, std::vector<GameListEntry>& list)
{
    list.clear();
    FileHandle file;
    std::uint64_t size = 0;
    const int result = open_game_file(path, file, size);
    if (result != GAME_FILE_OK)
        return result;
    return read_list_entries(file.get(), size, count, list_readers(count), list);
}

int read_saved_game(const std::string& path, std::int16_t n, SavedGameRecord& record)
{
    assert(n >= 1);
    FileHandle file;
    std::uint64_t size = 0;
    const int result = open_game_file(path, file, size);
    if (result != GAME_FILE_OK)
        return result;
    return read_game_at(file.get(), n, record);
}

int read_game_at(int descriptor, std::int16_t n, SavedGameRecord& record, SystemError* error)
{
    assert(n >= 1);
    record.bytes.fill(0);
    const std::uint64_t at = static_cast<std::uint64_t>(n - 1) * RECORD_SIZE;
    if (read_at(descriptor, record.bytes.data(), record.bytes.size(), at) >= 0)
        return GAME_FILE_OK;
    if (error != nullptr)
        *error = last_system_error();
    return GAME_FILE_READ_FAILED;
}
