// The threads of a reading take the next run whenever they are free, so that one that waits for a
// core reads less instead of holding the rest up, and each starts on a core of its own rather than
// behind the thread that started it (ThreadPlacement, platform.h); the calling thread hands the
// runs on in order and reads runs itself while the next one is not done, so the reading gets done
// also when no other thread could be started. Each thread reads into a buffer of its own. A reading
// of a record's first bytes on a core or two maps the file a run at a time where that pays, since a
// few bytes copied from each page of a mapping can cost far less than a system call for each
// record; a mapping is only as large as a run, so a large file needs no more address space than a
// small one, and where a run cannot be mapped it is read.
#include "record_reader.h"

#include "access_choice.h"
#include "files.h"
#include "game_file.h"
#include "platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace {

// How the threads of a reading come to the file's bytes.
enum class Access {
    read, // through the reading's `read`
    own_descriptors, // through a descriptor of each thread's own
    mapped, // from a mapping of each run, copied, where that pays; else as above
};

// What a mapping costs depends on how the file's pages sit in memory. Pages read in from the disk
// lie in large pieces, each mapped at one fault, and a mapped run costs a fraction of the reads of
// its records; pages written in small pieces are mapped a few at each fault, and a mapped run can
// cost more than the reads. So each thread that may map weighs the two ways as it goes
// (access_choice.h).
//
// Only on a core or two do the threads map: each new mapping of a run interrupts every other core
// that runs a thread of the program (the old mapping must leave their address caches), so that
// many threads that all map wait for each other. On more cores than this they read side by side.
constexpr int MOST_MAPPING_CORES = 2;

// A file of first bytes that is not in memory comes from the disk fastest to one reader or two:
// more, and the system's work for the pages that come in (adding them to the file's pages, and the
// interrupts that say they came) costs more than they gain. A file whose first and last runs both
// begin outside memory is taken for one that is not in memory.
constexpr int MOST_READERS_FROM_DISK = 2;

Access access_of(const RecordReading& reading, int readers)
{
    if (reading.descriptor < 0 || reading.record_bytes == RECORD_SIZE)
        return Access::read;
    return readers <= MOST_MAPPING_CORES ? Access::mapped : Access::own_descriptors;
}

struct RunState {
    bool done = false;
    // A run that could not be worked out for lack of memory: the reading stops there, and the
    // lack is thrown by the calling thread once the others are done. An exception must not leave
    // a thread.
    bool out_of_memory = false;
    GameFileResult result = GameFileResult::ok;
    SystemError error = FILE_ENDED_EARLY; // why the run could not be read
};

// One reading, shared by its threads.
struct SharedReading {
    SharedReading(const RecordReading& reading_, const RunHandling& handling_)
        : reading(reading_)
        , handling(handling_)
        , runs((reading_.count + reading_.records_per_run - 1) / reading_.records_per_run)
        , states(static_cast<std::size_t>(handling_.slots))
    {
    }

    const RecordReading& reading;
    const RunHandling& handling;
    const int runs;
    Access access = Access::read;
    std::mutex mutex;
    std::condition_variable changed;
    int next_run = 0; // the next run that a thread takes
    int taken_runs = 0; // runs handed on
    bool stopped = false;
    std::vector<RunState> states; // run r in slot r % slots
    // Where the other threads start (platform.h); `placed` once all are placed, and then each
    // may run anywhere again.
    ThreadPlacement placement;
    std::atomic<bool> placed = false;
};

std::size_t slot_of(const SharedReading& shared, int run)
{
    return static_cast<std::size_t>(run % shared.handling.slots);
}

// Reads `present` bytes at `offset` into `bytes`, zero up to `wanted`. Fewer bytes than the size
// had when the file was opened: it shrank, or the read failed.
GameFileResult read_piece(const RecordReading& reading, const ReadBytes& read, std::uint8_t* bytes,
    std::uint64_t offset, std::size_t wanted, SystemError& error)
{
    const auto present = offset >= reading.size
        ? std::size_t { 0 }
        : static_cast<std::size_t>(std::min<std::uint64_t>(wanted, reading.size - offset));
    if (present > 0) {
        SystemError reason = FILE_ENDED_EARLY;
        const long long got = read(bytes, present, offset, reason);
        if (got != static_cast<long long>(present)) {
            error = got < 0 ? reason : FILE_ENDED_EARLY;
            return GameFileResult::read_failed;
        }
    }
    std::fill(bytes + present, bytes + wanted, 0);
    return GameFileResult::ok;
}

// Up to this many of a record's first bytes are read into a thread's stack: a list reader then
// allocates nothing, and a frame of a few pages costs no more than the bytes it holds.
constexpr std::size_t FIRST_BYTES_ON_STACK = 8192;

// Whole records read at a call where a run of first bytes is read from the disk (do_run).
constexpr int RECORDS_PER_READ_FROM_DISK = 8;

// What a thread reads at a time (a run of whole records, one record's first bytes, or whole records
// of a run of first bytes that comes from the disk), and what it reads it from.
struct ReadBuffer {
    ReadBuffer(const RecordReading& reading, Access access_)
        : access(access_)
    {
        if (reading.record_bytes == RECORD_SIZE)
            heap.resize(static_cast<std::size_t>(reading.records_per_run) * RECORD_SIZE);
        else if (reading.record_bytes > FIRST_BYTES_ON_STACK)
            heap.resize(reading.record_bytes);
    }

    std::uint8_t* data() { return heap.empty() ? stack.data() : heap.data(); }

    std::vector<std::uint8_t> heap;
    std::vector<std::uint8_t> from_disk; // whole records of a run of first bytes read from the disk
    // Zero to begin with: bytes that a reading of parts leaves are the same on every path.
    std::array<std::uint8_t, FIRST_BYTES_ON_STACK> stack {};
    Access access;
    FileWindow window; // of the run last mapped, when it was
    FileHandle own_file; // the thread's own descriptor of the file, when it has one
    ReadBytes own_read; // through it
    bool other_file = false; // the thread's descriptor came to another file than the reading's
    AccessChoice choice; // between mapping a run and reading its records, where both may be
};

// Gives a thread other than the calling one a descriptor of its own, when the reading has its
// threads read through one each. One that cannot be had leaves the thread reading through the
// reading's.
void open_own_file(const SharedReading& shared, ReadBuffer& buffer)
{
    if (buffer.access == Access::read)
        return;
    switch (reopen_to_read(shared.reading.descriptor, buffer.own_file)) {
    case Reopen::opened:
        buffer.own_read = read_from(buffer.own_file.get());
        break;
    case Reopen::other_file:
        buffer.other_file = true;
        break;
    case Reopen::failed:
        break;
    }
}

// The next record's parts are asked for while this one's are copied: each lies on a page of its
// own, far from the last one, where the processor would not look for it by itself. Two or four
// records ahead measured no better.
constexpr std::size_t RECORDS_FETCHED_AHEAD = 1;

// Copies the parts of the record at `at` in `window` into `bytes`; those that the window ends
// before are zero. False when a page of the window could not be had.
bool copy_record_parts(
    const RecordReading& reading, const FileWindow& window, std::size_t at, std::uint8_t* bytes)
{
    const RecordPart first_bytes { 0, reading.record_bytes };
    const RecordPart* parts = reading.parts.empty() ? &first_bytes : reading.parts.data();
    const std::size_t count = reading.parts.empty() ? 1 : reading.parts.size();
    std::array<WindowCopy, MOST_RECORD_PARTS> copies {};
    std::size_t copying = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = std::min(at + parts[i].at, window.size);
        const std::size_t present = std::min(parts[i].size, window.size - from);
        std::fill(bytes + parts[i].at + present, bytes + parts[i].at + parts[i].size, 0);
        if (present > 0)
            copies[copying++] = { bytes + parts[i].at, window.bytes + from, present };
    }
    const std::size_t ahead = at + RECORDS_FETCHED_AHEAD * RECORD_SIZE;
    for (std::size_t i = 0; i < count && ahead + parts[i].at < window.size; ++i)
        __builtin_prefetch(window.bytes + ahead + parts[i].at);
    return copy_from_windows(copies.data(), copying);
}

// Where record `record` (from 0) begins in the file.
std::uint64_t record_offset(std::int64_t record)
{
    return static_cast<std::uint64_t>(record) * RECORD_SIZE;
}

// The bytes of the records of a run, from its first one, that the file holds: none past its end.
std::uint64_t run_length(const RecordReading& reading, int first, int count)
{
    const std::uint64_t offset = record_offset(first);
    if (offset >= reading.size)
        return 0;
    return std::min<std::uint64_t>(
        static_cast<std::uint64_t>(count) * RECORD_SIZE, reading.size - offset);
}

// Maps a run of a record's first bytes into the buffer's window, all its pages: false where it
// cannot be mapped or a page cannot be had (the file shrank, or the disk failed), and then the run
// is read, and the reads tell how.
bool map_run(const RecordReading& reading, int first, int count, ReadBuffer& buffer)
{
    const std::uint64_t length = run_length(reading, first, count);
    return length > 0
        && map_window(buffer.window, reading.descriptor, record_offset(first),
            static_cast<std::size_t>(length))
        && map_window_pages(buffer.window);
}

// Whether a run of a record's first bytes is to come from the disk: its first byte is not in
// memory. A run that the system read ahead into from the one before begins in memory and is read
// record by record: taking it as one from the disk too, where its last record was not in memory
// yet, read whole records that were mostly there already, and a cold list took 15% longer.
bool run_from_disk(const RecordReading& reading, int first, int count, const ReadBuffer& buffer)
{
    return buffer.access != Access::read && run_length(reading, first, count) > 0
        && !in_memory(reading.descriptor, record_offset(first));
}

// Reads run `run` into `buffer` and works it out into its slot. Whole records lie one after the
// other in the file and take one read; of each record only its first bytes take a read each, which
// costs less than reading the rest in vain, or a copy of its parts where the run is mapped. A run
// of first bytes that is not in memory yet is read as whole records, several at a call: the system
// then takes the file for one read from start to end and reads it ahead in large pieces, where the
// few pages of each record, read one by one, would come from the disk one by one. (The pieces stay
// in memory so, and the next reading of the file can map them cheaply.)
RunState do_run(const SharedReading& shared, int run, ReadBuffer& buffer)
{
    const RecordReading& reading = shared.reading;
    const int first = run * reading.records_per_run;
    const int count = std::min(reading.records_per_run, reading.count - first);
    const bool whole = reading.record_bytes == RECORD_SIZE;
    RunState state;
    state.done = true;
    if (buffer.other_file) {
        state.result = GameFileResult::read_failed;
        return state;
    }
    const bool disk = !whole && run_from_disk(reading, first, count, buffer);
    const int per_read = whole ? count : disk ? RECORDS_PER_READ_FROM_DISK : 1;
    const std::size_t record_bytes = disk ? RECORD_SIZE : reading.record_bytes;
    const bool may_map = !whole && !disk && buffer.access == Access::mapped;
    const std::uint64_t began = may_map ? thread_processor_time() : 0;
    const bool mapped
        = may_map && buffer.choice.map_next() && map_run(reading, first, count, buffer);
    const ReadBytes& read = buffer.own_read ? buffer.own_read : reading.read;
    try {
        if (disk)
            buffer.from_disk.resize(RECORDS_PER_READ_FROM_DISK * RECORD_SIZE);
        std::uint8_t* bytes = disk ? buffer.from_disk.data() : buffer.data();
        for (int n = first; n < first + count; n += per_read) {
            const int records = std::min(per_read, first + count - n);
            const bool copied = mapped
                && copy_record_parts(reading, buffer.window,
                    static_cast<std::size_t>(n - first) * RECORD_SIZE, bytes);
            if (!copied) {
                state.result = read_piece(reading, read, bytes, record_offset(n),
                    static_cast<std::size_t>(records) * record_bytes, state.error);
            }
            if (state.result != GameFileResult::ok)
                return state;
            shared.handling.work(
                RecordRun { n, records, record_bytes, bytes }, slot_of(shared, run));
        }
        if (may_map)
            buffer.choice.weigh(mapped, thread_processor_time() - began, count);
    } catch (const std::bad_alloc&) {
        state.out_of_memory = true;
    }
    return state;
}

bool may_begin_run(const SharedReading& shared)
{
    return shared.next_run < shared.runs
        && shared.next_run < shared.taken_runs + shared.handling.slots;
}

// Does runs while there are runs to do and room for them. A thread without memory for its buffer
// takes none: the calling thread does them.
void do_runs(SharedReading& shared) noexcept
{
    std::optional<ReadBuffer> buffer;
    try {
        buffer.emplace(shared.reading, shared.access);
        open_own_file(shared, *buffer);
    } catch (const std::bad_alloc&) {
        return;
    }
    bool released = false;
    for (;;) {
        if (!released && shared.placed.load(std::memory_order_acquire)) {
            shared.placement.release();
            released = true;
        }
        int run = 0;
        {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait(lock, [&] {
                return shared.stopped || shared.next_run >= shared.runs || may_begin_run(shared);
            });
            if (shared.stopped || shared.next_run >= shared.runs)
                return;
            run = shared.next_run++;
        }
        const RunState state = do_run(shared, run, *buffer);
        {
            const std::lock_guard lock(shared.mutex);
            shared.states[slot_of(shared, run)] = state;
        }
        shared.changed.notify_all();
    }
}

// Hands the runs on in order, doing runs itself while the next one is not done. Stops at the first
// run that failed, and `error` says why; the caller then stops the other threads.
GameFileResult take_runs(SharedReading& shared, SystemError& error)
{
    ReadBuffer buffer(shared.reading, shared.access);
    for (int run = 0; run < shared.runs; ++run) {
        RunState& place = shared.states[slot_of(shared, run)];
        RunState state;
        {
            std::unique_lock lock(shared.mutex);
            while (!place.done) {
                if (may_begin_run(shared)) {
                    const int own = shared.next_run++;
                    lock.unlock();
                    const RunState done = do_run(shared, own, buffer);
                    lock.lock();
                    shared.states[slot_of(shared, own)] = done;
                } else {
                    shared.changed.wait(lock);
                }
            }
            state = place;
        }
        if (state.out_of_memory)
            throw std::bad_alloc();
        if (state.result != GameFileResult::ok) {
            error = state.error;
            return state.result;
        }
        shared.handling.take(slot_of(shared, run));
        {
            const std::lock_guard lock(shared.mutex);
            place = RunState {};
            ++shared.taken_runs;
        }
        shared.changed.notify_all();
    }
    return GameFileResult::ok;
}

// Whether the reading is of a file not in memory (MOST_READERS_FROM_DISK).
bool file_from_disk(const SharedReading& shared)
{
    const RecordReading& reading = shared.reading;
    const std::int64_t last_run_first
        = static_cast<std::int64_t>(shared.runs - 1) * reading.records_per_run;
    return reading.record_bytes != RECORD_SIZE && reading.descriptor >= 0
        && !in_memory(reading.descriptor, record_offset(0))
        && !in_memory(reading.descriptor, record_offset(last_run_first));
}

} // namespace

ReadBytes read_from(int descriptor)
{
    return [descriptor](
               std::uint8_t* bytes, std::size_t length, std::uint64_t offset, SystemError& error) {
        const long long got = read_at(descriptor, bytes, length, offset);
        if (got < 0)
            error = last_system_error();
        return got;
    };
}

int record_readers(int count, int records_per_reader, int most)
{
    return std::clamp(std::min(usable_cores(), count / records_per_reader), 1, most);
}

int run_slots(int readers) { return 4 * std::max(readers, 1); }

GameFileResult read_runs_in_order(
    const RecordReading& reading, const RunHandling& handling, SystemError& error)
{
    assert(reading.record_bytes > 0 && reading.record_bytes <= RECORD_SIZE
        && reading.records_per_run > 0 && handling.slots > 0
        && reading.parts.size() <= MOST_RECORD_PARTS);
    assert(std::all_of(reading.parts.begin(), reading.parts.end(),
        [&](const RecordPart& part) { return part.at + part.size <= reading.record_bytes; }));
    if (reading.count <= 0)
        return GameFileResult::ok;
    SharedReading shared(reading, handling);
    int readers = std::min(reading.readers, shared.runs);
    // How the threads come to the bytes goes by the cores, not by the readers a file from the
    // disk leaves.
    shared.access = access_of(reading, readers);
    if (readers > MOST_READERS_FROM_DISK && file_from_disk(shared))
        readers = MOST_READERS_FROM_DISK;
    std::optional<WindowFaultGuard> fault_guard;
    if (shared.access == Access::mapped)
        fault_guard.emplace();
    std::vector<std::thread> threads;
    for (int reader = 1; reader < readers; ++reader) {
        try {
            threads.emplace_back(do_runs, std::ref(shared));
            shared.placement.place(threads.back());
        } catch (const std::exception&) {
            break; // no more threads, or no memory for one, to be had: those there read it all
        }
    }
    shared.placed.store(true, std::memory_order_release);
    GameFileResult result = GameFileResult::ok;
    bool out_of_memory = false;
    try {
        result = take_runs(shared, error);
    } catch (const std::bad_alloc&) {
        out_of_memory = true; // a run's, or the calling thread's own
    }
    {
        const std::lock_guard lock(shared.mutex);
        shared.stopped = true;
    }
    shared.changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    if (out_of_memory)
        throw std::bad_alloc();
    return result;
}
