// TXTTOK.DAT, TXTWRD.DAT and ACTION.DAT as found: every text number expands, and an arbitrary
// text codes, without going outside a buffer.
#include "catalogue.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "fuzz_support.h"

#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = split_input(data, size, 4);
    ScratchFolder folder;
    folder.write("ACTION.DAT", parts[2]);
    std::memset(action_table, 0, sizeof action_table);
    std::uint16_t action_count = 0;
    load_record_table(
        "ACTION.DAT", action_count, ACTION_RECORD_COUNT, ACTION_RECORD_SIZE, action_table);
    if (use_text_dictionaries(parts[0], parts[1]) == DICTIONARIES_LOADED) {
        for (int number = -2; number <= ACTION_RECORD_COUNT + 1; ++number)
            expand_game_text(static_cast<std::int16_t>(number));
        expand_game_text(std::numeric_limits<std::int16_t>::min());
        expand_game_text(std::numeric_limits<std::int16_t>::max());
    }
    ExtraTextStore store("XTRATEXT.DAT");
    store.put_text(0, parts[3]);
    store.encode(text_item(0).number);
    free_text_dictionaries();
    return 0;
}
