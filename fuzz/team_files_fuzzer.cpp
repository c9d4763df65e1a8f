// TEAM.DAT and TEAMV3.DAT through the whole conversion: whatever the files hold, the run stays in
// its buffers, and a run that converts leaves every team and the header where they go. Here a run
// ends with status 1 only after a record that could not be read whole, its missing bytes zero.
#include "converter.h"
#include "fuzz_support.h"
#include "little_endian.h"
#include "team_records.h"

#include <cstdlib>
#include <cstring>

namespace {

// Answers the question with Yes, then a key for every failure report there may be.
const std::string KEYS = "ay\r" + std::string(200, ' ');

void check_converted(const std::string& team, const std::string& v3)
{
    if (team.size() < 2)
        return;
    const auto* count_bytes = reinterpret_cast<const std::uint8_t*>(team.data());
    const std::int16_t count = read_i16le(count_bytes);
    if (v3.size() < V3_HEADER_FIELDS_SIZE || std::memcmp(v3.data(), team.data(), 2) != 0
        || std::memcmp(v3.data() + IDENTIFICATION_AT, IDENTIFICATION, IDENTIFICATION_SIZE) != 0)
        std::abort();
    for (int number = 2; number <= count; ++number) {
        const std::size_t v2_at = static_cast<std::size_t>(number - 1) * TEAM_V2_RECORD_SIZE;
        const std::size_t v3_at = static_cast<std::size_t>(number - 1) * TEAM_V3_RECORD_SIZE;
        if (v3.size() < v3_at + TEAM_V3_RECORD_SIZE)
            std::abort();
        for (std::size_t i = 0; i < TEAM_V2_RECORD_SIZE; ++i) {
            const char want = v2_at + i < team.size() ? team[v2_at + i] : '\0';
            if (v3[v3_at + i] != want)
                std::abort();
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = split_input(data, size, 2);
    ScratchFolder folder;
    folder.write("TEAM.DAT", parts[0]);
    if (!parts[1].empty())
        folder.write("TEAMV3.DAT", parts[1]);
    const int status = run_dialogue(run_converter, KEYS);
    if (status == 0 || status == 1)
        check_converted(parts[0], folder.read("TEAMV3.DAT"));
    return 0;
}
