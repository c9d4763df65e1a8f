// Shared by the fuzz targets.
#include "fuzz_support.h"

#include "device.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

struct ProgramEnded {
    int status;
};

[[noreturn]] void throw_program_ended(int status) { throw ProgramEnded { status }; }

std::vector<int> open_descriptors()
{
    std::vector<int> descriptors;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored))
        descriptors.push_back(std::atoi(entry.path().filename().c_str()));
    return descriptors;
}

// A run that ends inside the dialogue leaves its files open, as the process exit would close
// them; closing them here keeps thousands of runs from running out of descriptors.
void close_descriptors_opened_since(const std::vector<int>& before)
{
    for (int descriptor : open_descriptors())
        if (std::find(before.begin(), before.end(), descriptor) == before.end())
            close(descriptor);
}

}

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

int run_dialogue(const std::function<void()>& dialogue, std::string keys)
{
    const std::vector<int> descriptors = open_descriptors();
    std::unique_ptr<ConsoleDevice> device = make_text_stream_device(std::move(keys));
    use_console_device(device.get());
    set_program_end_handler(throw_program_ended);
    int status = -1;
    try {
        dialogue();
    } catch (const ProgramEnded& ended) {
        status = ended.status;
    }
    set_program_end_handler(nullptr);
    use_console_device(nullptr);
    close_descriptors_opened_since(descriptors);
    return status;
}
