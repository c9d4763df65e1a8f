// Why a game file could not be opened.
#include "open_failure.h"

#include <filesystem>
#include <system_error>

std::string open_failure_reason(const std::string& path, SystemError error)
{
    std::error_code status_error;
    // The path is UTF-8 on every system, which a path made of a std::string does not take on
    // Windows.
    const std::filesystem::file_status status = std::filesystem::status(
        std::filesystem::path(std::u8string(path.begin(), path.end())), status_error);
    if (!status_error && std::filesystem::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory).message();
    if (!status_error && std::filesystem::exists(status)
        && !std::filesystem::is_regular_file(status))
        return "Not a regular file";
    return system_error_text(error);
}
