// Finding the game's files as DOS did, without regard to the case of letters, on a system whose
// file system tells the cases apart. What it asks of the file system is in dos_files_posix.cpp;
// Windows, whose file system finds any case itself, has dos_files_windows.cpp instead.
#include "dos_files.h"

#include "console.h"

#include <algorithm>
#include <functional>
#include <optional>

// The file system's part (dos_files_posix.cpp): whether anything, a link to nothing included,
// stands at the path; and each entry's name in the directory ("" for the current one), false when
// the directory cannot be read.
bool dos_entry_exists(const std::string& path);
bool for_each_dos_entry(
    std::string_view directory, const std::function<void(std::string_view)>& each);

namespace {

bool same_without_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold_to_upper(static_cast<unsigned char>(a[i]))
            != fold_to_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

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
    std::optional<std::string> best;
    const bool listed = for_each_dos_entry(directory, [&](std::string_view candidate) {
        if (same_without_case(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    });
    return listed ? best : std::nullopt;
}

}

std::string find_dos_file(std::string_view directory, std::string_view name)
{
    std::string exact = join(directory, name);
    if (name.empty() || name == "." || name == ".." || dos_entry_exists(exact))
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
            matching = dos_entry_exists(found);
        } else {
            found += component;
        }
        at = end;
    }
    return found;
}
