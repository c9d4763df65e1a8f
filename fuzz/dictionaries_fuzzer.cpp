// TXTTOK.DAT, TXTWRD.DAT and ACTION.DAT as found: every text number expands, and an arbitrary
// text codes, without going outside a buffer.
#include "catalogue.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "fuzz_support.h"

#include <limits>

// Cuts the input into four parts: the two dictionary texts, the bytes of ACTION.DAT and a text to
// encode. ACTION.DAT is written to the scratch folder first, since load_record_table finds it by
// name. Expansion runs only after use_text_dictionaries reports loaded, while the text store is
// exercised either way.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = split_input(data, size, 4);
    ScratchFolder folder;
    folder.write("ACTION.DAT", parts[2]);
    TextDictionaries dictionaries;
    std::uint16_t action_count = 0;
    load_record_table("ACTION.DAT", action_count, ACTION_RECORD_COUNT, ACTION_RECORD_SIZE,
        dictionaries.action_table);
    TextBuffer text;
    if (use_text_dictionaries(dictionaries, parts[0], parts[1]) == DictionariesResult::loaded) {
        // Begins below zero and ends one past ACTION_RECORD_COUNT, so both edges of the table are
        // crossed.
        for (int number = -2; number <= ACTION_RECORD_COUNT + 1; ++number)
            expand_game_text(dictionaries, static_cast<std::int16_t>(number), text);
        expand_game_text(dictionaries, std::numeric_limits<std::int16_t>::min(), text);
        expand_game_text(dictionaries, std::numeric_limits<std::int16_t>::max(), text);
    }
    ExtraTextStore store("XTRATEXT.DAT");
    store.put_text(0, parts[3]);
    store.encode(text_item(0).number, text);
    return 0;
}
