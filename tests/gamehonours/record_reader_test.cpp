// The threaded reader of record runs, over a file kept in memory: the order of the runs whatever
// the threads do, the zeros where the file ends, and a read or a memory that fails part way.
#include "files.h"
#include "game_file.h"
#include "record_reader.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// A file of `records` whole records whose first bytes hold the record's number and whose last
// byte is 0xEE, cut to `size` bytes.
std::vector<std::uint8_t> numbered_file(int records, std::uint64_t size)
{
    std::vector<std::uint8_t> file(static_cast<std::size_t>(records) * RECORD_SIZE);
    for (int n = 0; n < records; ++n) {
        std::uint8_t* record = file.data() + static_cast<std::size_t>(n) * RECORD_SIZE;
        std::memcpy(record, &n, sizeof n);
        record[RECORD_SIZE - 1] = 0xEE;
    }
    file.resize(static_cast<std::size_t>(size));
    return file;
}

// Reads from the file in memory; a read that reaches `failing_at` fails with `failure`
// (FILE_ENDED_EARLY: it gets one byte fewer, as from a file that shrank).
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::uint64_t failing_at = UINT64_MAX;
    SystemError failure = FILE_ENDED_EARLY;

    ReadBytes reader() const
    {
        return [this](std::uint8_t* into, std::size_t length, std::uint64_t offset,
                   SystemError& error) -> long long {
            if (offset + length > failing_at) {
                if (failure != FILE_ENDED_EARLY) {
                    error = failure;
                    return -1;
                }
                --length;
            }
            const std::size_t got = offset >= bytes.size()
                ? 0
                : std::min<std::size_t>(length, bytes.size() - static_cast<std::size_t>(offset));
            std::memcpy(into, bytes.data() + offset, got);
            return static_cast<long long>(got);
        };
    }
};

// What a reading handed on: for each record, its number and its last byte read (whole records)
// or its first bytes' last one (a record's first bytes).
struct Seen {
    std::vector<int> numbers;
    std::vector<int> last_bytes;
};

GameFileResult read_numbers(const MemoryFile& file, int count, std::size_t record_bytes,
    int per_run, int readers, Seen& seen, SystemError& error, int out_of_memory_at = -1)
{
    const RecordReading reading { file.reader(), file.bytes.size(), count, record_bytes, per_run,
        readers, -1, {} };
    return read_record_runs<Seen>(
        reading,
        [&](const RecordRun& records, Seen& part) {
            // The first run is the slowest, so that later runs are done before it.
            if (records.first == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (records.first == out_of_memory_at)
                throw std::bad_alloc();
            for (int i = 0; i < records.count; ++i) {
                int number = 0;
                std::memcpy(&number, records.record(i), sizeof number);
                part.numbers.push_back(number);
                part.last_bytes.push_back(records.record(i)[record_bytes - 1]);
            }
        },
        [&](Seen&& part) {
            seen.numbers.insert(seen.numbers.end(), part.numbers.begin(), part.numbers.end());
            seen.last_bytes.insert(
                seen.last_bytes.end(), part.last_bytes.begin(), part.last_bytes.end());
        },
        error);
}

} // namespace

TEST(RecordReader, HandsOnEveryRunInTheOrderOfTheFileWithOneThreadOrSeveral)
{
    MemoryFile file { numbered_file(45, 45 * RECORD_SIZE) };
    for (const std::size_t record_bytes : { RECORD_SIZE, std::size_t { 8 } }) {
        for (const int readers : { 1, 2, 6 }) {
            Seen seen;
            SystemError error = 0;
            ASSERT_EQ(
                read_numbers(file, 45, record_bytes, 4, readers, seen, error), GameFileResult::ok);
            ASSERT_EQ(seen.numbers.size(), 45u) << record_bytes << " " << readers;
            for (int n = 0; n < 45; ++n) {
                EXPECT_EQ(seen.numbers[n], n) << readers;
                EXPECT_EQ(seen.last_bytes[n], record_bytes == RECORD_SIZE ? 0xEE : 0) << n;
            }
        }
    }
}

TEST(RecordReader, ReadsTheBytesThatTheFileEndsBeforeAsZeros)
{
    // The last record lacks its last 100 bytes; the records after it are not in the file at all.
    MemoryFile file { numbered_file(10, 10 * RECORD_SIZE - 100) };
    for (const int readers : { 1, 3 }) {
        Seen seen;
        SystemError error = 0;
        ASSERT_EQ(read_numbers(file, 12, RECORD_SIZE, 4, readers, seen, error), GameFileResult::ok);
        const std::vector<int> numbers = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0 };
        const std::vector<int> last_bytes
            = { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0 };
        EXPECT_EQ(seen.numbers, numbers);
        EXPECT_EQ(seen.last_bytes, last_bytes);
    }
}

TEST(RecordReader, StopsBeforeTheFirstRunThatCannotBeReadAndSaysWhy)
{
    // Records 0 to 19 read; the read of record 21 fails, so that the run of records 20 to 23 is
    // the first that fails, whichever thread reads it.
    for (const SystemError failure : { SystemError { 5 }, FILE_ENDED_EARLY }) {
        for (const std::size_t record_bytes : { RECORD_SIZE, std::size_t { 8 } }) {
            for (const int readers : { 1, 4 }) {
                MemoryFile file { numbered_file(40, 40 * RECORD_SIZE), 21 * RECORD_SIZE + 4,
                    failure };
                Seen seen;
                SystemError error = 99;
                EXPECT_EQ(read_numbers(file, 40, record_bytes, 4, readers, seen, error),
                    GameFileResult::read_failed);
                EXPECT_EQ(error, failure);
                EXPECT_EQ(seen.numbers.size(), 20u) << readers;
            }
        }
    }
}

TEST(RecordReader, ThrowsALackOfMemoryInAnyThreadOnceTheThreadsAreDone)
{
    MemoryFile file { numbered_file(40, 40 * RECORD_SIZE) };
    for (const int readers : { 1, 4 }) {
        Seen seen;
        SystemError error = 0;
        EXPECT_THROW(
            (void)read_numbers(file, 40, RECORD_SIZE, 4, readers, seen, error, 12), std::bad_alloc);
        EXPECT_EQ(seen.numbers.size(), 12u) << readers;
    }
}

TEST(RecordReader, CopiesTheAskedPartsOfEachRecordOfAFileGivenByItsDescriptor)
{
    // Each record's number at its start, and at byte 96 with 0x7F0000 added; the file ends inside
    // the second part of record 599, and records 600 and 601 are past its end.
    constexpr int RECORDS = 600;
    constexpr int ADDED = 0x7F0000;
    std::vector<std::uint8_t> bytes = numbered_file(RECORDS, RECORDS * RECORD_SIZE);
    for (int n = 0; n < RECORDS; ++n) {
        const int marked = n + ADDED;
        std::memcpy(bytes.data() + static_cast<std::size_t>(n) * RECORD_SIZE + 96, &marked, 4);
    }
    bytes.resize(bytes.size() - RECORD_SIZE + 98);
    ScratchDirectory folder;
    write_file(folder / "GAMEFILE.DAT", bytes);
    FileHandle file;
    ASSERT_EQ(open_regular_file((folder / "GAMEFILE.DAT").string(), FileAccess::read, file),
        FileOpen::opened);
    using Numbers = std::vector<std::pair<int, int>>;
    // One and two readers map the file, more read it through descriptors of their own.
    for (const int readers : { 1, 2, 5 }) {
        const RecordReading reading { read_from(file.get()), bytes.size(), RECORDS + 2, 100, 64,
            readers, file.get(), { { 0, 4 }, { 96, 4 } } };
        Numbers seen;
        SystemError error = 0;
        const GameFileResult result = read_record_runs<Numbers>(
            reading,
            [](const RecordRun& records, Numbers& part) {
                for (int i = 0; i < records.count; ++i) {
                    std::pair<int, int> numbers;
                    std::memcpy(&numbers.first, records.record(i), 4);
                    std::memcpy(&numbers.second, records.record(i) + 96, 4);
                    part.push_back(numbers);
                }
            },
            [&](Numbers&& part) { seen.insert(seen.end(), part.begin(), part.end()); }, error);
        ASSERT_EQ(result, GameFileResult::ok) << readers;
        ASSERT_EQ(seen.size(), std::size_t { RECORDS + 2 }) << readers;
        for (int n = 0; n < RECORDS - 1; ++n)
            ASSERT_EQ(seen[n], std::make_pair(n, n + ADDED)) << readers;
        EXPECT_EQ(seen[RECORDS - 1], std::make_pair(RECORDS - 1, RECORDS - 1));
        EXPECT_EQ(seen[RECORDS], std::make_pair(0, 0));
        EXPECT_EQ(seen[RECORDS + 1], std::make_pair(0, 0));
    }
}
