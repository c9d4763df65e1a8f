// The bytes of a saved game that gamehonours reads, laid one after another: a fuzz input fills
// them alone, so that a few kilobytes make whole games whose other bytes are zero.
#pragma once

#include "record_layout.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct FieldRange {
    std::size_t at;
    std::size_t size;
};

// The ranges read, in record order.
inline std::vector<FieldRange> read_ranges()
{
    std::vector<FieldRange> ranges = { { DESCRIPTION_AT, DESCRIPTION_WIDTH } };
    for (const std::size_t team : { FIRST_TEAM_AT, SECOND_TEAM_AT }) {
        ranges.push_back({ team + TEAM_NAME_1_AT, TEAM_NAME_WIDTH });
        ranges.push_back({ team + TEAM_NAME_2_AT, TEAM_NAME_WIDTH });
    }
    for (int slot = 0; slot < PLAYER_SLOTS; ++slot) {
        const std::size_t at = PLAYER_SLOTS_AT + PLAYER_SLOT_SIZE * static_cast<std::size_t>(slot);
        ranges.push_back({ at + NAME_1_AT, 2 * NAME_WIDTH });
        ranges.push_back({ at + TEAM_CODE_AT, POSITION_AT + 1 - TEAM_CODE_AT });
        ranges.push_back({ at + GLS_AT, SO_AT + 1 - GLS_AT });
    }
    return ranges;
}

// Whole records, each filled from the next bytes of `fields` range by range, the last one's
// missing bytes zero; one record at least.
inline std::string records_of_fields(std::string_view fields)
{
    static const std::vector<FieldRange> ranges = read_ranges();
    std::string records;
    std::size_t taken = 0;
    do {
        std::string record(RECORD_SIZE, '\0');
        for (const FieldRange& range : ranges) {
            const std::size_t size = std::min(range.size, fields.size() - taken);
            record.replace(range.at, size, fields.substr(taken, size));
            taken += size;
        }
        records += record;
    } while (taken < fields.size());
    return records;
}

// What records_of_fields makes these records from.
inline std::string fields_of_records(std::string_view records)
{
    static const std::vector<FieldRange> ranges = read_ranges();
    std::string fields;
    for (std::size_t at = 0; at + RECORD_SIZE <= records.size(); at += RECORD_SIZE) {
        for (const FieldRange& range : ranges)
            fields += records.substr(at + range.at, range.size);
    }
    return fields;
}
