// Reading the saved-game file. The game list maps the file and copies out only the description and
// the team names of each record, dropping the pages behind it as it goes: a season's file runs to
// hundreds of megabytes, and most of every record is player statistics that the list never reads.
#include "game_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>

#include <fcntl.h>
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

// Opens for reading only; a directory counts as a file that cannot be opened.
int open_game_file(const std::string& path, int& descriptor, std::uint64_t& size)
{
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return GAME_FILE_OPEN_FAILED;
    struct stat status { };
    int result = GAME_FILE_OK;
    if (::fstat(descriptor, &status) != 0)
        result = GAME_FILE_READ_FAILED;
    else if (S_ISDIR(status.st_mode))
        result = GAME_FILE_OPEN_FAILED;
    if (result != GAME_FILE_OK) {
        ::close(descriptor);
        descriptor = -1;
        return result;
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
// failed: the read fails, the program does not.
sigjmp_buf bus_error_jump;

void leave_on_bus_error(int) { siglongjmp(bus_error_jump, 1); }

// Copies the list fields of one record, cut at `present` bytes, packed into `packed` (zeroed by
// the caller). Nothing in this frame needs destroying, so the jump back from the handler is safe.
bool copy_list_fields(const std::uint8_t* record, std::size_t present, std::uint8_t* packed)
{
    if (sigsetjmp(bus_error_jump, 0) != 0)
        return false;
    for (const ListField& field : LIST_FIELDS) {
        if (field.at >= present)
            break;
        std::memcpy(
            packed + field.packed_at, record + field.at, std::min(field.width, present - field.at));
    }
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

// Drops the pages already read from the mapping every so often, so that a long file never takes
// more memory than this.
constexpr std::uint64_t RELEASE_STEP = std::uint64_t { 2 } << 20;

std::uint64_t page_start(std::uint64_t offset)
{
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return offset - offset % page;
}

int read_list_entries(
    int descriptor, std::uint64_t size, std::int16_t count, std::vector<GameListEntry>& list)
{
    const std::uint64_t mapped
        = std::min<std::uint64_t>(size, static_cast<std::uint64_t>(count) * RECORD_SIZE);
    std::uint8_t* data = nullptr;
    if (mapped > 0) {
        void* map = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (map == MAP_FAILED)
            return GAME_FILE_READ_FAILED;
        data = static_cast<std::uint8_t*>(map);
        ::madvise(data, mapped, MADV_SEQUENTIAL);
    }
    int result = GAME_FILE_OK;
    std::uint64_t released = 0;
    for (std::int16_t n = 0; n < count; ++n) {
        const std::uint64_t at = static_cast<std::uint64_t>(n) * RECORD_SIZE;
        std::uint8_t packed[PACKED_SIZE] = {};
        if (at < mapped) {
            const auto present
                = static_cast<std::size_t>(std::min<std::uint64_t>(LIST_BYTES, mapped - at));
            if (!copy_list_fields(data + at, present, packed)) {
                result = GAME_FILE_READ_FAILED;
                break;
            }
            if (page_start(at) - released >= RELEASE_STEP) {
                ::madvise(data + released, page_start(at) - released, MADV_DONTNEED);
                released = page_start(at);
            }
        }
        list.push_back(decode_list_entry(packed));
    }
    if (data != nullptr)
        ::munmap(data, mapped);
    return result;
}

} // namespace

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
    int descriptor = -1;
    std::uint64_t size = 0;
    const int result = open_game_file(path, descriptor, size);
    if (result != GAME_FILE_OK)
        return result;
    ::close(descriptor);
    count = games_in_size(size);
    return GAME_FILE_OK;
}

int read_game_list(const std::string& path, std::int16_t count, std::vector<GameListEntry>& list)
{
    list.clear();
    int descriptor = -1;
    std::uint64_t size = 0;
    int result = open_game_file(path, descriptor, size);
    if (result != GAME_FILE_OK)
        return result;
    list.reserve(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)));

    struct sigaction guard { };
    struct sigaction previous { };
    guard.sa_handler = leave_on_bus_error;
    guard.sa_flags = SA_NODEFER; // the jump leaves the handler, so nothing may stay blocked
    sigemptyset(&guard.sa_mask);
    ::sigaction(SIGBUS, &guard, &previous);
    result = read_list_entries(descriptor, size, count, list);
    ::sigaction(SIGBUS, &previous, nullptr);

    ::close(descriptor);
    if (result != GAME_FILE_OK)
        list.clear();
    return result;
}

int read_saved_game(const std::string& path, std::int16_t n, SavedGameRecord& record)
{
    assert(n >= 1);
    int descriptor = -1;
    std::uint64_t size = 0;
    const int result = open_game_file(path, descriptor, size);
    if (result != GAME_FILE_OK)
        return result;
    record.bytes.fill(0);
    const std::uint64_t at = static_cast<std::uint64_t>(n - 1) * RECORD_SIZE;
    const long long got = read_at(descriptor, record.bytes.data(), record.bytes.size(), at);
    ::close(descriptor);
    return got < 0 ? GAME_FILE_READ_FAILED : GAME_FILE_OK;
}
