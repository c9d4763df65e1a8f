// What the tests of the extra text store share: a store in a scratch directory, and what a slot or
// the directory holds.
#pragma once

#include "extra_text_store.h"
#include "run_program.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace extra_text_store_fixtures {

// A store on XTRATEXT.DAT of a scratch directory.
struct StoreFixture {
    ScratchDirectory directory;
    std::string path = (directory / "XTRATEXT.DAT").string();
    ExtraTextStore store { path.c_str() };
};

inline std::string text_or_none(const ExtraTextStore& store, int slot)
{
    const char* text = store.text(slot);
    return text == nullptr ? "(none)" : text;
}

inline std::vector<std::string> directory_names(const ScratchDirectory& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace extra_text_store_fixtures
