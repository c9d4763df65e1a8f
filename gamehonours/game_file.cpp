// Reading the saved-game file. The game list maps the file and copies out only the description and
// the team names of each record, dropping the pages behind it as it goes: a season's file runs to
// hundreds of megabytes, and most of every record is player statistics that the list never reads.
// A long list is read by several threads at once, each over its own run of records.
#include "game_file.h"

#include "files.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fields of the list, and where each goes in the packed copy of them.
struct ListField {
    std::size_t at;
    std::size_t width;
    std::size_t packed_at;
};

constexpr ListField LIST_FIELDS[] = {
    { DESCRIPTION_AT, DESCRIPTION_WIDTH, 0 },
    { FIRST_TEAM_AT + TEAM_NAME_1_AT, TEAM_NAME_WIDTH, 40 },
    { FIRST_TEAM_AT + TEAM_NAME_2_AT, TEAM_NAME_WIDTH, 53 },
    { SECOND_TEAM_AT + TEAM_NAME_1_AT, TEAM_NAME_WIDTH, 66 },
    { SECOND_TEAM_AT + TEAM_NAME_2_AT, TEAM_NAME_WIDTH, 79 },
};
constexpr std::size_t PACKED_SIZE = 92;
static_assert(PACKED_SIZE == DESCRIPTION_WIDTH + 4 * TEAM_NAME_WIDTH);
static_assert(SECOND_TEAM_AT + TEAM_NAME_2_AT + TEAM_NAME_WIDTH == LIST_BYTES);

// Opens for reading only, and only a regular file: a FIFO, a device or a directory counts as a file
// that cannot be opened, and is never waited on.
int open_game_file(const std::string& path, FileHandle& file, std::uint64_t& size)
{
    if (open_regular_file(path, FileAccess::read, file) != FileOpen::opened)
        return GAME_FILE_OPEN_FAILED;
    struct stat status { };
    if (::fstat(file.get(), &status) != 0) {
        file.close();
        return GAME_FILE_READ_FAILED;
    }
    size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return GAME_FILE_OK;
}

// Reads up to `length` bytes at `offset`, fewer only where the file ends; -1 on a failed read.
long long read_at(int descriptor, std::uint8_t* buffer, std::size_t length, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got
            = ::pread(descriptor, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

// A bus error while the mapping is read means that the file shrank under us or that the disk
// failed: the read fails, the program does not. The signal comes to the thread that touched the
// page, so each reader keeps its own way back.
thread_local sigjmp_buf bus_error_jump;
thread_local volatile std::sig_atomic_t bus_error_armed = 0;

void leave_on_bus_error(int)
{
    if (bus_error_armed)
        siglongjmp(bus_error_jump, 1);
    // Not one of our reads: the default action, when the faulting access is made again.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

// Copies the list fields of one record, cut at `present` bytes, packed into `packed` (zeroed by
// the caller). Nothing in this frame needs destroying, so the jump back from the handler is safe.
bool copy_list_fields(const std::uint8_t* record, std::size_t present, std::uint8_t* packed)
{
    if (sigsetjmp(bus_error_jump, 0) != 0) {
        bus_error_armed = 0;
        return false;
    }
    bus_error_armed = 1;
    for (const ListField& field : LIST_FIELDS) {
        if (field.at >= present)
            break;
        std::memcpy(
            packed + field.packed_at, record + field.at, std::min(field.width, present - field.at));
    }
    bus_error_armed = 0;
    return true;
}

GameListEntry decode_list_entry(const std::uint8_t* packed)
{
    GameListEntry entry;
    entry.description.assign(packed + LIST_FIELDS[0].packed_at);
    entry.first_team_1.assign(packed + LIST_FIELDS[1].packed_at);
    entry.first_team_2.assign(packed + LIST_FIELDS[2].packed_at);
    entry.second_team_1.assign(packed + LIST_FIELDS[3].packed_at);
    entry.second_team_2.assign(packed + LIST_FIELDS[4].packed_at);
    return entry;
}

// Each reader drops the pages it has read every so often, so that a long file never takes more
// memory than this per reader.
constexpr std::uint64_t RELEASE_STEP = std::uint64_t { 768 } << 10;

std::uint64_t page_start(std::uint64_t offset)
{
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return offset - offset % page;
}

// Reads the entries of records first to end - 1 (from 0) of a file of `size` bytes into
// `entries`, which holds empty entries for them; records the file ends before stay empty.
int read_list_part(int descriptor, std::uint64_t size, int first, int end, GameListEntry* entries)
{
    const std::uint64_t begin = static_cast<std::uint64_t>(first) * RECORD_SIZE;
    const std::uint64_t limit
        = std::min<std::uint64_t>(size, static_cast<std::uint64_t>(end) * RECORD_SIZE);
    if (begin >= limit)
        return GAME_FILE_OK;
    const std::uint64_t map_at = page_start(begin);
    void* map = ::mmap(
        nullptr, limit - map_at, PROT_READ, MAP_PRIVATE, descriptor, static_cast<off_t>(map_at));
    if (map == MAP_FAILED)
        return GAME_FILE_READ_FAILED;
    // The mapping starts at file offset map_at.
    auto* mapped = static_cast<std::uint8_t*>(map);
    ::madvise(map, limit - map_at, MADV_SEQUENTIAL);

    int result = GAME_FILE_OK;
    std::uint64_t released = map_at;
    for (int n = first; n < end; ++n) {
        const std::uint64_t at = static_cast<std::uint64_t>(n) * RECORD_SIZE;
        if (at >= limit)
            break;
        const auto present
            = static_cast<std::size_t>(std::min<std::uint64_t>(LIST_BYTES, limit - at));
        std::uint8_t packed[PACKED_SIZE] = {};
        if (!copy_list_fields(mapped + (at - map_at), present, packed)) {
            result = GAME_FILE_READ_FAILED;
            break;
        }
        entries[n - first] = decode_list_entry(packed);
        if (page_start(at) - released >= RELEASE_STEP) {
            ::madvise(mapped + (released - map_at), page_start(at) - released, MADV_DONTNEED);
            released = page_start(at);
        }
    }
    ::munmap(map, limit - map_at);
    return result;
}

// Most of the time of a long list goes on the page faults that map the file, not on copying; the
// faults of separate threads run side by side, so a long list is read in parts, one per core,
// up to this many.
constexpr int MAX_LIST_READERS = 8;
// Fewer records than this per part, and starting a thread costs more than it saves.
constexpr int RECORDS_PER_READER = 1024;

} // namespace

int list_readers(std::int16_t count)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(std::min(cores, count / RECORDS_PER_READER), 1, MAX_LIST_READERS);
}

int read_list_entries(int descriptor, std::uint64_t size, std::int16_t count, int parts,
    std::vector<GameListEntry>& list)
{
    list.assign(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)), GameListEntry {});
    const int games = static_cast<int>(list.size());
    parts = std::clamp(parts, 1, std::max(games, 1));
    std::vector<int> results(static_cast<std::size_t>(parts), GAME_FILE_OK);
    const auto read_part = [&](int part) {
        const int first = games * part / parts;
        const int end = games * (part + 1) / parts;
        results[static_cast<std::size_t>(part)]
            = read_list_part(descriptor, size, first, end, list.data() + first);
    };

    struct sigaction guard { };
    struct sigaction previous { };
    guard.sa_handler = leave_on_bus_error;
    guard.sa_flags = SA_NODEFER; // the jump leaves the handler, so nothing may stay blocked
    sigemptyset(&guard.sa_mask);
    ::sigaction(SIGBUS, &guard, &previous);
    std::vector<std::thread> readers;
    for (int part = 1; part < parts; ++part) {
        try {
            readers.emplace_back(read_part, part);
        } catch (const std::system_error&) {
            read_part(part); // no thread to be had: this one reads it
        }
    }
    read_part(0);
    for (std::thread& reader : readers)
        reader.join();
    ::sigaction(SIGBUS, &previous, nullptr);

    for (const int result : results)
        if (result != GAME_FILE_OK) {
            list.clear();
            return result;
        }
    return GAME_FILE_OK;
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
    record.bytes.fill(0);
    const std::uint64_t at = static_cast<std::uint64_t>(n - 1) * RECORD_SIZE;
    const long long got = read_at(file.get(), record.bytes.data(), record.bytes.size(), at);
    return got < 0 ? GAME_FILE_READ_FAILED : GAME_FILE_OK;
}
