// Numbered fixed-size records in a binary file.
#include "record_file.h"

#include "console.h"
#include "little_endian.h"
#include "prompts.h"
#include "system_error.h"
#include "team_records.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

// Removes the file that was made under the name, but not another that has taken the name since.
void remove_own_file(const char* file_name, int descriptor)
{
    remove_if_same_file(file_name, descriptor);
}

// Records are read and written in order, so the stream mostly stands at the next one's offset
// already, and there it goes on without a seek: the C library answers every seek with a system
// call, and on a stream that has been written with a read of the block it lands in as well. The
// stream is sought all the same where the switch between reading and writing needs a seek, where
// it met the end of the file (which a seek clears), and after a failure, since a failed write may
// leave bytes in the stream that never reached the file.
SeekResult reach_offset(std::FILE* file, std::int32_t offset, RecordTransfer transfer)
{
    const bool switching = stream_switches_direction(file, transfer == RecordTransfer::reading);
    if (offset < 0 || switching || std::feof(file) || std::ferror(file))
        return seek_offset(file, offset);
    return std::ftell(file) == long { offset } ? SeekResult::reached : seek_offset(file, offset);
}

}

std::int32_t record_offset(std::int16_t record_number, std::int16_t record_size)
{
    return (std::int32_t { record_number } - 1) * std::int32_t { record_size };
}

SeekResult seek_offset(std::FILE* file, std::int32_t offset)
{
    std::fseek(file, offset, SEEK_SET);
    return std::ftell(file) == long { offset } ? SeekResult::reached : SeekResult::missed;
}

RecordResult create_record_file(const char* file_name, std::int16_t record_size, FileHandle& file)
{
    assert(record_size >= 2);
    const std::size_t size = static_cast<std::size_t>(record_size);
    auto* record = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (record == nullptr) {
        report_no_memory();
        return RecordResult::failed;
    }
    write_i16le(&record[COUNT_AT], 1);
    const FileOpen made = create_new_file(file_name, file);
    bool created = made == FileOpen::opened;
    SystemError error = created ? 0 : last_system_error();
    if (created && !write_all(file.get(), record, size)) {
        error = last_system_error();
        // A file left without its whole first record was not created either, and would pass
        // for data of the user's on the next run.
        remove_own_file(file_name, file.get());
        file.close();
        created = false;
    }
    std::free(record);
    // A request to end that came meanwhile is a stop, and no failure to report.
    if (made == FileOpen::interrupted) {
        stop_for_signal();
        return RecordResult::failed;
    }
    if (!created) {
        report_cannot_create(file_name, error);
        return RecordResult::failed;
    }
    return RecordResult::done;
}

int get_record_count(std::FILE* file, std::int16_t& count, SystemError* error)
{
    // The count word is record 1 of a file of 2-byte records, and fails as a record does.
    std::uint8_t word[2] = {};
    const int result = get_record(1, file, word, static_cast<std::int16_t>(sizeof word), error);
    count = read_i16le(word);
    return result;
}

int get_record(std::int16_t record_number, std::FILE* file, std::uint8_t* buffer,
    std::int16_t record_size, SystemError* error)
{
    assert(record_size > 0);
    const std::size_t size = static_cast<std::size_t>(record_size);
    std::size_t got = 0;
    const bool reached
        = reach_offset(file, record_offset(record_number, record_size), RecordTransfer::reading)
        == SeekResult::reached;
    if (reached)
        got = std::fread(buffer, 1, size, file);
    if (got == size)
        return 0;
    if (error != nullptr)
        *error = !reached || std::ferror(file) ? last_system_error() : RECORD_PAST_END;
    // Zero, not what an earlier record left, so that no team's bytes end up in another's record.
    std::memset(buffer + got, 0, size - got);
    return report_record_failure(RecordTransfer::reading, record_number);
}

RecordResult put_bytes(std::FILE* file, std::int32_t offset, const std::uint8_t* bytes,
    std::size_t size, std::int16_t reported_as, SystemError* error)
{
    if (reach_offset(file, offset, RecordTransfer::writing) == SeekResult::reached
        && std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0)
        return RecordResult::done;
    if (error != nullptr)
        *error = last_system_error();
    report_record_failure(RecordTransfer::writing, reported_as);
    return RecordResult::failed;
}

RecordResult put_record(std::int16_t record_number, std::FILE* file, const std::uint8_t* buffer,
    std::int16_t record_size, SystemError* error)
{
    assert(record_size > 0);
    return put_bytes(file, record_offset(record_number, record_size), buffer,
        static_cast<std::size_t>(record_size), record_number, error);
}
