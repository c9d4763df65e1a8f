// Reading the records of an open saved-game file in runs, by several threads side by side, and
// handing each run's output to the caller in the order of the file. The list and every report read
// through here, so what makes the reading fast is written once.
#pragma once

#include "system_error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// How an operation on the saved-game file went.
enum class [[nodiscard]] GameFileResult {
    ok = 0,
    open_failed = 1, // missing, not readable, or no regular file
    read_failed = 2, // opened, but a read went wrong
    interrupted = 3, // a request to end the program came while the file was opened
};

// Why a read of an open file failed: the system's error, or this when the file ended before the
// size it had when it was opened (it shrank meanwhile), which no system call reports.
constexpr SystemError FILE_ENDED_EARLY = 0;

// Reads up to `length` bytes at `offset`: fewer only where the file ends, or -1 with `error` set.
using ReadBytes = std::function<long long(
    std::uint8_t* bytes, std::size_t length, std::uint64_t offset, SystemError& error)>;

// ReadBytes from a descriptor, with the system's reason for a failed read.
ReadBytes read_from(int descriptor);

// Bytes of a record, from its start.
struct RecordPart {
    std::size_t at = 0;
    std::size_t size = 0;
};
constexpr std::size_t MOST_RECORD_PARTS = 8;

// The records of a file of `size` bytes (its size when it was opened), read `records_per_run` at a
// time, of each record its first `record_bytes` bytes (RECORD_SIZE for whole records), by up to
// `readers` threads, the calling one among them.
//
// A reading of a record's first bytes that is given the file's descriptor uses it beyond `read`.
// Each thread but the calling one reads through a descriptor of its own, the same file as the
// reading's (a thread that finds another there fails its runs as reads that went wrong). A run
// whose first byte is not in memory is read as whole records, several at a call, and a file whose
// first and last runs both begin outside memory by two threads at most. With one or two readers,
// each thread maps the file a run at a time instead, wherever that costs it less than the reads
// (the file's pages in memory in large pieces), and copies only the `parts` of each record (all
// its first bytes when there are none), leaving the rest of them as they were; a page of the
// mapping that cannot be had makes the run read with `read` or the thread's own descriptor, so
// that a file that shrank or failed meanwhile fails as a read does.
struct RecordReading {
    ReadBytes read;
    std::uint64_t size = 0;
    int count = 0; // records 0 to count - 1
    std::size_t record_bytes = 0;
    int records_per_run = 1;
    int readers = 1;
    int descriptor = -1; // -1: the file is only read
    std::vector<RecordPart> parts; // up to MOST_RECORD_PARTS, inside the first record_bytes
};

// Records read, one after the other: `count` records from record `first` (from 0), each
// `record_bytes` long. The bytes that the file ends before are zero.
struct RecordRun {
    int first = 0;
    int count = 0;
    std::size_t record_bytes = 0;
    const std::uint8_t* bytes = nullptr;

    const std::uint8_t* record(int i) const
    {
        return bytes + static_cast<std::size_t>(i) * record_bytes;
    }
};

// How many threads to read `count` records with: one per core that the program may use, at most
// `most`, and fewer than one per `records_per_reader` records (at least one).
int record_readers(int count, int records_per_reader, int most);

// What a reading does with each run: `work` adds records of it to the output kept in `slot`, in
// the order of the file (in a reader's thread): whole records a run at a time, read with one call;
// a record's first bytes a record at a time, so that a reader holds only one, or from the disk
// whole records a few at a time (RecordRun::record_bytes tells which). `take` takes the
// output in `slot` once the run is done, and leaves it empty (in the calling thread, in the order
// of the runs). Either may throw std::bad_alloc.
struct RunHandling {
    int slots = 0;
    std::function<void(const RecordRun& run, std::size_t slot)> work;
    std::function<void(std::size_t slot)> take;
};

// The slots a reading by `readers` threads keeps outputs in: no run is begun further ahead of the
// one taken last than this, which bounds the memory however the threads are scheduled.
int run_slots(int readers);

// Reads every run and hands it on, in order; stops at the first run that cannot be read, before
// it is taken, and returns GameFileResult::read_failed with `error` saying why (FILE_ENDED_EARLY
// when the file ended before `size`). A lack of memory in any thread stops the reading too, and is
// thrown as std::bad_alloc once every thread is done. When no more threads can be had, those
// there, the calling one at least, read it all.
GameFileResult read_runs_in_order(
    const RecordReading& reading, const RunHandling& handling, SystemError& error);

// read_runs_in_order with the outputs kept as values: `work(records, output)` adds records to a
// run's Output, which starts empty, and `take(output)` takes it.
template <typename Output, typename Work, typename Take>
GameFileResult read_record_runs(
    const RecordReading& reading, Work work, Take take, SystemError& error)
{
    std::vector<Output> outputs(static_cast<std::size_t>(run_slots(reading.readers)));
    const RunHandling handling { static_cast<int>(outputs.size()),
        [&](const RecordRun& records, std::size_t slot) { work(records, outputs[slot]); },
        [&](std::size_t slot) {
            Output output = std::move(outputs[slot]);
            outputs[slot] = Output {};
            take(std::move(output));
        } };
    return read_runs_in_order(reading, handling, error);
}
