// Runs a program of ours in stream mode, as a script would: keys in, final screen and files out.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct ProgramRun {
    int exit_status = -1; // the exit code, or 128 + the signal that ended it
    std::string screen; // standard output: the last screen as UTF-8 text
    std::string error; // standard error
};

// Starts `program` in `directory` with the keys as its standard input and waits for it to end.
ProgramRun run_program(const std::string& program, const std::filesystem::path& directory,
    std::string_view keys, const std::vector<std::string>& arguments = {});

// Row 1 to 25 of a final screen as run_program gives it ("" past the last row written).
std::string screen_row(const std::string& screen, int row);

// A fresh directory that is removed with everything in it when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes);
void write_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
std::string read_file(const std::filesystem::path& path);
