// Finding the game's files as DOS did, without regard to the case of letters, on a POSIX file
// system, which tells the cases apart. Windows, whose file systems find any case themselves, has
// dos_files_windows.cpp instead.
#include "dos_files.h"

#include "ascii_case.h"
#include "files.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::string join(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// For each name, the entry of the directory whose name matches it without regard to case, first in
// byte order; none where no entry does or the directory cannot be read. The directory is read once
// for all the names.
std::vector<std::optional<std::string>> matching_entries(
    std::string_view directory, const std::vector<std::string_view>& names)
{
    std::vector<std::optional<std::string>> best(names.size());
    const std::string opened = directory.empty() ? std::string(".") : std::string(directory);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(opened.c_str()), closedir);
    if (!folder)
        return best;
    while (const dirent* entry = readdir(folder.get())) {
        std::string_view candidate = entry->d_name;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (same_ignoring_case(candidate, names[i]) && (!best[i] || candidate < *best[i]))
                best[i] = std::string(candidate);
    }
    return best;
}

// Whether the name is taken as it is, without looking for another case of it.
bool kept_as_given(std::string_view name, const std::string& exact)
{
    return name.empty() || name == "." || name == ".." || path_exists(exact);
}

}

std::string find_dos_file(std::string_view directory, std::string_view name)
{
    return find_dos_files(directory, { std::string(name) }).front();
}

std::vector<std::string> find_dos_files(
    std::string_view directory, const std::vector<std::string>& names)
{
    std::vector<std::string> found;
    std::vector<std::size_t> sought; // the names looked for in the directory
    std::vector<std::string_view> sought_names;
    for (const std::string& name : names) {
        found.push_back(join(directory, name));
        if (!kept_as_given(name, found.back())) {
            sought.push_back(found.size() - 1);
            sought_names.push_back(name);
        }
    }
    if (sought.empty())
        return found;
    const std::vector<std::optional<std::string>> entries
        = matching_entries(directory, sought_names);
    for (std::size_t i = 0; i < sought.size(); ++i)
        if (entries[i])
            found[sought[i]] = join(directory, *entries[i]);
    return found;
}

std::string find_dos_path(std::string_view path)
{
    std::string found;
    bool matching = true;
    std::size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '/') {
            found += '/';
            ++at;
            continue;
        }
        std::size_t end = std::min(path.find('/', at), path.size());
        std::string_view component = path.substr(at, end - at);
        if (matching) {
            found = find_dos_file(found, component);
            matching = path_exists(found);
        } else {
            found += component;
        }
        at = end;
    }
    return found;
}
