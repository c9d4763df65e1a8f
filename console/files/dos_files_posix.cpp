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

namespace {

std::string join(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// The entry of the directory whose name matches without regard to case, first in byte order.
std::optional<std::string> matching_entry(std::string_view directory, std::string_view name)
{
    const std::string opened = directory.empty() ? std::string(".") : std::string(directory);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(opened.c_str()), closedir);
    if (!folder)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(folder.get())) {
        std::string_view candidate = entry->d_name;
        if (same_ignoring_case(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    return best;
}

}

std::string find_dos_file(std::string_view directory, std::string_view name)
{
    std::string exact = join(directory, name);
    if (name.empty() || name == "." || name == ".." || path_exists(exact))
        return exact;
    if (std::optional<std::string> entry = matching_entry(directory, name))
        return join(directory, *entry);
    return exact;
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
