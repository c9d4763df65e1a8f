// Numbered fixed-size records in a binary file.
//
// Record n (from 1) of size s starts at byte (n - 1) * s. A record that cannot be read or written
// is reported on standard output with the bell, and the user presses a key before the run goes on.
#pragma once

#include "files.h"
#include "system_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Results of creating a record file and of writing to one.
enum class RecordResult {
    done = 0,
    failed = 1, // the failure is reported
};

// Why a record could not be read or written: the system's error, or this for a read that met the
// end of the file, which no system call reports.
constexpr SystemError RECORD_PAST_END = 0;

// Results of seek_offset.
enum class SeekResult {
    reached = 0,
    missed = 1,
};

// The byte where a record starts; 32 bits hold it for every 16-bit number and size.
std::int32_t record_offset(std::int16_t record_number, std::int16_t record_size);

// Positions the stream at a byte offset from the start and reads the position back:
// SeekResult::reached when the stream stands there, otherwise SeekResult::missed.
[[nodiscard]] SeekResult seek_offset(std::FILE* file, std::int32_t offset);

// Creates the file, which must not exist yet (a link counts as existing), with one record, zero but
// for the count word, which is 1, and hands it over open for reading and writing:
// RecordResult::done. When there is no memory for the record, the file cannot be created or its
// record cannot be written whole, a file it made is removed again, the failure is reported and the
// result is RecordResult::failed.
[[nodiscard]] RecordResult create_record_file(
    const char* file_name, std::int16_t record_size, FileHandle& file);

// Reads the count word at byte 0 into `count`, as get_record reads a record: 0 when both bytes
// were read, otherwise the failure is reported as that of record 1, the bytes missing are zero,
// and the code of the key the user then pressed is returned.
int get_record_count(std::FILE* file, std::int16_t& count, SystemError* error = nullptr);

// Reads record n into the buffer: 0 when the whole record was read. Otherwise the bytes the read
// did not supply are zero (all of them when the record's place cannot be reached), the failure is
// reported, and the code of the key the user then pressed is returned, which is never 0. On a
// failure `error`, when given, says why.
int get_record(std::int16_t record_number, std::FILE* file, std::uint8_t* buffer,
    std::int16_t record_size, SystemError* error = nullptr);

// Writes record n from the buffer and flushes it to the system: RecordResult::done, or
// RecordResult::failed after the failure was reported (and `error`, when given, says why). Nothing
// is written when the record's place cannot be reached.
[[nodiscard]] RecordResult put_record(std::int16_t record_number, std::FILE* file,
    const std::uint8_t* buffer, std::int16_t record_size, SystemError* error = nullptr);

// Writes bytes at an offset and flushes them, as put_record does; a failure is reported as the
// write of record `reported_as`.
[[nodiscard]] RecordResult put_bytes(std::FILE* file, std::int32_t offset,
    const std::uint8_t* bytes, std::size_t size, std::int16_t reported_as,
    SystemError* error = nullptr);
