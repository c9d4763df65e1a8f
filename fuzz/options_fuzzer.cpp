// The option parser over any argument vector: it parses, answers or reports one misuse, and what
// it gives the program is always what was typed.
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Builds an argument vector from the input, runs parse_command_line on it with stdout and stderr
// caught in memory, and aborts when the outcome breaks a rule of the result it reported. The
// strings in typed stay untouched as the reference, while the parser works on copies of them. This
// bound counts the arguments after the program's name, so typed grows to 33 strings at most.
constexpr std::size_t MOST_ARGUMENTS = 32;

// Every kind of option the programs have, with names that share their beginnings.
constexpr OptionSpec OPTIONS[] = {
    { "export", 0, OptionArgument::optional, "FILE", "an optional argument", 1 },
    { "exports", 0, OptionArgument::none, nullptr, "a longer name", 2 },
    { "import", 'i', OptionArgument::required, "FILE", "a required argument", 3 },
    { "check", 'c', OptionArgument::none, nullptr, "a switch", 4 },
};
constexpr ProgramOptions PROGRAM
    = { "sample", "[OPTIONS]", "Fuzzed.", OPTIONS, std::size(OPTIONS) };

bool is_typed(const std::vector<std::string>& typed, const std::string& text)
{
    for (const std::string& argument : typed)
        if (argument == text)
            return true;
    return false;
}

// An option's argument may be joined to its option, so it need only end a typed string: for
// --import=x the argument x is such a tail. An empty text passes too, since every string ends with
// it.
bool is_tail_of_typed(const std::vector<std::string>& typed, const std::string& text)
{
    for (const std::string& argument : typed)
        if (argument.ends_with(text))
            return true;
    return false;
}

// What parse_command_line writes, caught instead of written.
struct CaughtOutput {
    // Declared before stream, because members are initialised in this order and open_memstream
    // takes the addresses of both.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    ~CaughtOutput()
    {
        // Closing comes first, as it may still update text; the buffer then belongs to the caller
        // and is freed here.
        if (stream != nullptr)
            std::fclose(stream);
        std::free(text);
    }
    std::string contents()
    {
        // text and size are only brought up to date by a flush or a close.
        std::fflush(stream);
        return std::string(text, size);
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The arguments are the input cut at its zero bytes.
    std::vector<std::string> typed(1, "/bin/sample");
    std::string argument;
    for (std::size_t i = 0; i < size && typed.size() <= MOST_ARGUMENTS; ++i) {
        if (data[i] == 0) {
            typed.push_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    // What follows the last zero byte is an argument as well, so an empty input gives one empty
    // argument.
    if (typed.size() <= MOST_ARGUMENTS)
        typed.push_back(argument);
    std::vector<std::string> copies = typed;
    std::vector<char*> argv;
    for (std::string& copy : copies)
        argv.push_back(copy.data());
    // argv ends in a null pointer as main's does. Its pointers lead into copies, which must not
    // grow from here on.
    argv.push_back(nullptr);

    CaughtOutput out;
    CaughtOutput error;
    std::FILE* const real_out = stdout;
    std::FILE* const real_error = stderr;
    stdout = out.stream;
    stderr = error.stream;
    CommandLine command_line;
    const CommandLineResult result
        = parse_command_line(PROGRAM, static_cast<int>(typed.size()), argv.data(), command_line);
    // Put back before the checks, so that nothing later writes into the caught streams.
    stdout = real_out;
    stderr = real_error;
    const std::string written = out.contents();
    const std::string told = error.contents();

    // The parser leaves its arguments as they were.
    if (copies != typed)
        std::abort();
    switch (result) {
    case CommandLineResult::parsed:
        if (!written.empty() || !told.empty())
            std::abort();
        for (const std::string& operand : command_line.operands)
            if (!is_typed(typed, operand))
                std::abort();
        for (const GivenOption& option : command_line.options) {
            if (option.id < 1 || option.id > 4)
                std::abort();
            if (option.argument && !is_tail_of_typed(typed, *option.argument))
                std::abort();
            // The ids follow OPTIONS: 2 and 4 take no argument, 3 must have one, and 1 may come
            // either way.
            if (option.argument && (option.id == 2 || option.id == 4))
                std::abort();
            if (!option.argument && option.id == 3)
                std::abort();
        }
        // The program's name is the first typed string and can be no operand, hence one less.
        if (command_line.operands.size() > typed.size() - 1)
            std::abort();
        break;
    case CommandLineResult::answered:
        if (written.empty() || !told.empty())
            std::abort();
        break;
    case CommandLineResult::misused:
        // Two lines: the problem, then where help is.
        if (!written.empty() || !told.starts_with("sample: ")
            || !told.ends_with("\nTry 'sample --help' for more information.\n"))
            std::abort();
        break;
    default:
        std::abort();
    }
    return 0;
}
