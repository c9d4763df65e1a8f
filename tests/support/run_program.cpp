// What the whole-program tests share on every system: scratch folders and the files in them.
#include "run_program.h"
#include "scratch_path.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

// Manages scratch folders and turns files, folders and screens into strings that tests can
// compare. The constructor takes a folder already made by make_scratch_path(), and the destructor
// removes it. folder_contents() builds on read_file(), so two of its results can be compared to
// see whether a folder changed.
ScratchDirectory::ScratchDirectory()
    : path_(make_scratch_path())
{
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    // A test may have taken away the folder's own permissions, which would stop the removal.
    // Errors are ignored because a destructor must not throw.
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as "", the same as an empty one.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string folder_contents(const std::filesystem::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Links are asked about first, since is_regular_file() follows them and would report the
        // target.
        if (entry.is_symlink()) {
            entries.push_back(name + " -> " + std::filesystem::read_symlink(entry).string());
        } else if (entry.is_regular_file()) {
            const std::string bytes = read_file(entry.path());
            entries.push_back(name + ": " + std::to_string(bytes.size()) + " bytes, hash "
                + std::to_string(std::hash<std::string> {}(bytes)));
        } else {
            entries.push_back(name + (entry.is_directory() ? "/" : " (other kind)"));
        }
    }
    // A directory iterator gives no fixed order.
    std::sort(entries.begin(), entries.end());
    std::string contents;
    for (const std::string& entry : entries)
        contents += entry + "\n";
    return contents;
}

std::string screen_row(const std::string& screen, int row)
{
    std::istringstream lines(screen);
    std::string line;
    // Rows count from 1: row 2 of "a\nb\n" takes two reads and gives "b".
    for (int r = 1; r <= row; ++r)
        if (!std::getline(lines, line))
            return "";
    return line;
}
