// What the file layer's tests share on every system: a folder's names, and a whole replacement.
#pragma once

#include "files.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A path as the programs take it, in UTF-8.
inline std::string utf8_name(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// The names in a folder, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(utf8_name(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

inline const std::uint8_t* bytes_of(std::string_view text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Replaces the file at `path` with `bytes`, begun, written and committed.
inline ReplaceResult replace_with(
    const std::filesystem::path& path, std::string_view bytes, FileIdentity* written = nullptr)
{
    FileReplacement replacement;
    const ReplaceResult begun = replacement.begin(path.string());
    if (begun != ReplaceResult::done)
        return begun;
    if (!replacement.write(bytes_of(bytes), bytes.size()))
        return ReplaceResult::failed;
    return replacement.commit(written);
}
