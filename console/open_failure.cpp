// Why a game file could not be opened.
#include "open_failure.h"

#include <filesystem>
#include <system_error>

std::string open_failure_reason(const std::string& path, SystemError error)
{
    std::error_code status_error;
    const std::filesystem::file_status status = std::filesystem::status(path, status_error);
    if (!status_error && std::filesystem::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory).message();
    if (!status_error && std::filesystem::exists(status)
        && !std::filesystem::is_regular_file(status))
        return "Not a regular file";
    return system_error_text(error);
}
