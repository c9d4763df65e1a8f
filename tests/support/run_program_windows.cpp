// Runs a program of ours in stream mode for the whole-program tests, on Windows: the keys and the
// screen go through files as standard handles of the new process.
#include "run_program.h"
#include "scratch_path.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// The command line of one argument as the C runtime splits it again: quoted when it holds a blank
// or a quote, with its quotes and the backslashes before them escaped.
std::wstring quoted_argument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The tests' text is UTF-8, as the programs take their arguments; the path's own conversion
// would take the ANSI code page.
std::wstring wide(const std::string& text)
{
    std::wstring converted(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
        converted.data(), static_cast<int>(converted.size()));
    converted.resize(static_cast<std::size_t>(std::max(length, 0)));
    return converted;
}

// A file of the scratch folder as a handle that the new process inherits.
HANDLE inherited_file(const std::filesystem::path& path, bool writing)
{
    SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
    return CreateFileW(path.wstring().c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, writing ? CREATE_ALWAYS : OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
}

}

std::filesystem::path make_scratch_path()
{
    std::random_device seed;
    std::mt19937_64 numbers(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path
            = std::filesystem::temp_directory_path() / ("hockey-test-" + std::to_string(numbers()));
        std::error_code failed;
        if (std::filesystem::create_directory(path, failed))
            return path;
    }
    std::abort();
}

// Windows has no user to drop to from here: the permission tests are the POSIX system's.
std::optional<ProgramUser> unprivileged_user() { return std::nullopt; }

void give_to(const std::filesystem::path&, const ProgramUser&) { std::abort(); }

void set_environment(const char* name, const char* value)
{
    const std::wstring wide_name = wide(name);
    const std::wstring wide_value = value != nullptr ? wide(value) : std::wstring();
    _wputenv_s(wide_name.c_str(), wide_value.c_str());
    SetEnvironmentVariableW(wide_name.c_str(), value != nullptr ? wide_value.c_str() : nullptr);
}

ProgramRun run_program(const std::string& program, const std::filesystem::path& directory,
    std::string_view keys, const std::vector<std::string>& arguments, const ProgramUser*)
{
    ScratchDirectory io;
    write_file(io / "keys", keys);
    const std::filesystem::path out_path = io / "out";
    const std::filesystem::path err_path = io / "err";

    std::wstring command_line = quoted_argument(wide(program));
    for (const std::string& argument : arguments)
        command_line += L" " + quoted_argument(wide(argument));

    ProgramRun run;
    const HANDLE input = inherited_file(io / "keys", false);
    const HANDLE output = inherited_file(out_path, true);
    const HANDLE error = inherited_file(err_path, true);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process {};
    const bool started = input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE
        && error != INVALID_HANDLE_VALUE
        && CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
            directory.wstring().c_str(), &startup, &process);
    for (const HANDLE handle : { input, output, error })
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    if (started) {
        // A program that hangs is ended as the POSIX tests end it, with the status of SIGALRM.
        DWORD status = 0;
        if (WaitForSingleObject(process.hProcess, RUN_TIME_LIMIT_SECONDS * 1000) == WAIT_TIMEOUT) {
            TerminateProcess(process.hProcess, 142);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        if (GetExitCodeProcess(process.hProcess, &status))
            run.exit_status = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    run.screen = read_file(out_path);
    run.error = read_file(err_path);
    return run;
}
