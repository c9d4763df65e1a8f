// textedit's whole dialogue: the game's files, XTRATEXT.DAT and the keys all come from the input.
#include "dictionaries.h"
#include "extra_text_store.h"
#include "fuzz_support.h"
#include "start_up.h"

namespace {

// The order here decides which part of the input becomes which file.
constexpr const char* FILE_NAMES[]
    = { "TXTTOK.DAT", "TXTWRD.DAT", "ACTION.DAT", "LEAGUE.DAT", "XTRATEXT.DAT" };
constexpr std::size_t FILE_COUNT = std::size(FILE_NAMES);

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One part more than there are files: the last, parts[FILE_COUNT], holds the keys.
    const std::vector<std::string> parts = split_input(data, size, FILE_COUNT + 1);
    ScratchFolder folder;
    // An empty part writes no file, so the editor also runs with some or all of its files absent.
    for (std::size_t file = 0; file < FILE_COUNT; ++file)
        if (!parts[file].empty())
            folder.write(FILE_NAMES[file], parts[file]);
    ExtraTextStore store("XTRATEXT.DAT");
    TextDictionaries dictionaries;
    run_dialogue([&] { return run_editor(store, dictionaries); }, parts[FILE_COUNT]);
    return 0;
}
