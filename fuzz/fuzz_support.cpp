// Shared by the fuzz targets.
#include "fuzz_support.h"

#include "console.h"
#include "device.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

// Turns one fuzz input into several files and a key stream, and gives the targets a folder and a
// console to use them with. split_input and join_parts are inverses as long as both keep to the
// same escape: the input a\\b\|c in two parts gives a\b and c. ScratchFolder changes the process's
// current directory, so names opened without a path land in it until its destructor runs.
std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    std::vector<std::string> parts(count);
    std::size_t at = 0;
    for (std::size_t part = 0; part + 1 < count; ++part) {
        while (at < size) {
            const char byte = static_cast<char>(data[at++]);
            if (byte != '\\') {
                parts[part] += byte;
                continue;
            }
            if (at < size && data[at] == '\\') {
                parts[part] += '\\';
                ++at;
                continue;
            }
            // Steps over the byte after the backslash. A lone backslash at the very end leaves the
            // index one past size, which the tests of at < size take as nothing left.
            ++at;
            break;
        }
    }
    if (count > 0 && at < size)
        parts[count - 1].assign(reinterpret_cast<const char*>(data + at), size - at);
    return parts;
}

std::string join_parts(const std::vector<std::string>& parts)
{
    std::string joined;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        if (part + 1 == parts.size()) {
            joined += parts[part];
            break;
        }
        for (char byte : parts[part]) {
            joined += byte;
            if (byte == '\\')
                joined += '\\';
        }
        joined += "\\|";
    }
    return joined;
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hockey-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    path = pattern;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Goes back before removing the folder, so that the process does not stand in a deleted
    // directory. The error_code forms return a failure instead of throwing filesystem_error from a
    // destructor.
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
}

void ScratchFolder::write(const char* name, std::string_view bytes) const
{
    if (*name == '\0')
        return;
    std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder::read(const char* name) const
{
    std::ifstream in(path / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run_dialogue(const std::function<int()>& dialogue, std::string keys)
{
    std::unique_ptr<ConsoleDevice> device = make_text_stream_device(std::move(keys));
    use_console_device(device.get());
    const int status = exit_status_after(dialogue());
    // The console was handed a raw pointer, so it is reset before the unique_ptr destroys the
    // device.
    use_console_device(nullptr);
    return status;
}
