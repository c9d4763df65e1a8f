// textedit: replaces the game's play-by-play texts of goals, hits and fights with the user's own,
// kept in XTRATEXT.DAT of the current directory.
#include "console.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "options.h"
#include "start_up.h"
#include "text_transfer.h"

#include <iterator>
#include <new>

namespace {

constexpr int EXPORT_OPTION = 1;
constexpr int IMPORT_OPTION = 2;

constexpr OptionSpec OPTIONS[] = {
    { "export", 0, OptionArgument::optional, "FILE",
        "write every text to FILE (standard output without it or for -)", EXPORT_OPTION },
    { "import", 0, OptionArgument::required, "FILE", "read the texts of FILE into XTRATEXT.DAT",
        IMPORT_OPTION },
};

constexpr ProgramOptions PROGRAM = {
    "textedit",
    "[--export [FILE] | --import FILE]",
    "Replaces the game's play-by-play texts with your own, kept in XTRATEXT.DAT of the current\n"
    "directory. Without options it runs the editor.",
    OPTIONS,
    std::size(OPTIONS),
};

int run_textedit(int argc, char** argv)
{
    CommandLine command_line;
    const CommandLineResult parsed = parse_command_line(PROGRAM, argc, argv, command_line);
    if (parsed != CommandLineResult::parsed)
        return command_line_exit_status(parsed);
    if (command_line.options.size() > 1) {
        report_usage_error(PROGRAM, "give --export or --import, and only once");
        return EXIT_USAGE;
    }
    // Made in this order, so that the dictionaries are freed first and the store's texts last.
    ExtraTextStore store("XTRATEXT.DAT");
    TextDictionaries dictionaries;
    const char* file = nullptr;
    // A request to end that interrupts a file operation of an option's run gives its status.
    if (option_given(command_line, EXPORT_OPTION, &file))
        return exit_status_after(export_texts(store, dictionaries, file));
    if (option_given(command_line, IMPORT_OPTION, &file))
        return exit_status_after(import_texts(store, dictionaries, file));
    if (const int refused = start_console("textedit"); refused != 0)
        return refused;
    return end_console(run_editor(store, dictionaries));
}

}

int main(int argc, char** argv)
{
    try {
        return run_textedit(argc, argv);
    } catch (const std::bad_alloc&) {
        return end_for_lack_of_memory(PROGRAM.program_name);
    }
}
