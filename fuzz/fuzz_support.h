// What the fuzz targets share: cutting one input into several files and a key stream, a scratch
// folder to run a program in, and running a program's dialogue in-process on the stream console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Cuts an input into `count` parts: each part but the last ends at a backslash followed by any
// byte other than a backslash, and a doubled backslash stands for one. The last part is the rest.
std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, std::size_t count);
// The input that split_input cuts into these parts.
std::string join_parts(const std::vector<std::string>& parts);

// A fresh empty folder made the current directory for the object's life.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Writes a file in the folder (an empty name writes nothing).
    void write(const char* name, std::string_view bytes) const;
    std::string read(const char* name) const;

private:
    std::filesystem::path path;
    std::filesystem::path previous;
};

// Runs a program's dialogue on the stream console with these keys until it returns, and gives the
// exit status that the program would end with.
int run_dialogue(const std::function<int()>& dialogue, std::string keys);
