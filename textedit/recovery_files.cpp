// Finding the recovery files again. They come from outside the program, so they are opened as the
// game's files are (regular files only, never waited on), read no further than an import reads,
// and decoded by the store's own reader.
#include "recovery_files.h"

#include "console.h"
#include "dos_files.h"
#include "extra_text_store.h"
#include "files.h"
#include "platform.h"
#include "text_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

constexpr std::size_t READ_CHUNK = 16384;
// Characters that a shell takes as they are in a file name.
constexpr std::string_view PLAIN_NAME_CHARACTERS
    = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/\\._-+:@";

std::optional<std::string> start_notice;

// The whole file, or nothing when it cannot be read or is larger than an import reads.
std::optional<std::string> read_bounded(const std::string& path)
{
    StreamHandle file;
    const FileOpen opened = open_regular_stream(path, FileAccess::read, file);
    // The menu's next key read then ends it, as for any other stop.
    if (opened == FileOpen::interrupted)
        stop_for_signal();
    if (opened != FileOpen::opened)
        return std::nullopt;
    std::string bytes;
    char chunk[READ_CHUNK];
    while (bytes.size() <= LONGEST_TEXT_FILE) {
        const std::size_t wanted = std::min(sizeof chunk, LONGEST_TEXT_FILE + 1 - bytes.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file.get());
        bytes.append(chunk, got);
        if (got < wanted)
            break;
    }
    if (std::ferror(file.get()) || bytes.size() > LONGEST_TEXT_FILE)
        return std::nullopt;
    return bytes;
}

bool holds_texts_for(ExtraTextStore& store, const std::string& path)
{
    const std::optional<std::string> bytes = read_bounded(path);
    StoreRecords records;
    return bytes && read_store_records(*bytes, records) && store.lacks_any_of(records);
}

// A name as a shell and the screen take it: control bytes as '?', in double quotes unless it is
// plain.
std::string shown_name(std::string name)
{
    for (char& character : name)
        if (static_cast<unsigned char>(character) < 32 || character == '\x7F')
            character = '?';
    if (name.find_first_not_of(PLAIN_NAME_CHARACTERS) == std::string::npos)
        return name;
    return '"' + name + '"';
}

}

std::vector<std::string> recovery_files_with_texts(ExtraTextStore& store)
{
    const std::filesystem::path beside(store.file());
    const std::string stem = beside.stem().string();
    const std::string home = home_folder();
    std::vector<std::string> candidates;
    for (const char* extension : RECOVERY_EXTENSIONS)
        candidates.push_back(
            find_dos_path(std::filesystem::path(beside).replace_extension(extension).string()));
    if (!home.empty())
        for (const char* extension : RECOVERY_EXTENSIONS)
            candidates.push_back(find_dos_file(home, stem + extension));
    std::vector<std::string> found;
    for (const std::string& path : candidates) {
        // The home folder may be the game's.
        const bool seen = std::any_of(found.begin(), found.end(),
            [&path](const std::string& other) { return same_file(path, other); });
        if (!seen && holds_texts_for(store, path))
            found.push_back(path);
    }
    return found;
}

std::string recovery_notice(const std::vector<std::string>& files, std::size_t width)
{
    if (files.empty())
        return {};
    const std::string name = shown_name(files.front());
    const std::size_t more = files.size() - 1;
    const std::string and_more = more == 0 ? "" : " and " + std::to_string(more) + " more";
    const std::string more_files = more == 0 ? ""
        : more == 1                          ? " (1 more file)"
                                             : " (" + std::to_string(more) + " more files)";
    const std::string command = "textedit --import " + name;
    const std::string lines[] = {
        "Earlier texts are in " + name + and_more + ": " + command,
        "Earlier texts" + more_files + ": " + command,
        "Earlier texts: " + command,
    };
    for (const std::string& line : lines)
        if (line.size() <= width)
            return line;
    // Only a name in the home folder is that long.
    const std::string& path = files.front();
    const std::string file_name = path.substr(path.find_last_of("/\\") + 1);
    const std::string last = "Earlier texts are in " + shown_name(file_name) + and_more
        + " of the home folder: see textedit --import";
    return last.substr(0, width);
}

const std::string& start_recovery_notice(ExtraTextStore& store)
{
    if (!start_notice)
        start_notice = recovery_notice(recovery_files_with_texts(store), SCREEN_COLUMNS - 1);
    return *start_notice;
}
