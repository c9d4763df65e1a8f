// The export and import runs of textedit: they load what the editor loads, refuse the same files
// that it would not replace, and save with its save.
#include "text_transfer.h"

#include "console.h"
#include "dictionaries.h"
#include "dos_files.h"
#include "extra_text_store.h"
#include "files.h"
#include "start_up.h"
#include "text_file.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* STORE_FILE = "XTRATEXT.DAT";
// The files that an export reads; it never writes over one of them.
constexpr const char* GAME_FILES[] = { "XTRATEXT.DAT", "TXTTOK.DAT", "TXTWRD.DAT", "ACTION.DAT" };
constexpr std::size_t READ_CHUNK = 16384;

void report(const char* message) { std::fprintf(stderr, "textedit: %s\n", message); }

void report_about(const char* name, const char* message)
{
    std::fprintf(stderr, "textedit: %s %s\n", name, message);
}

// Every failure to read or write XTRATEXT.DAT says where and why, and that the file is whole.
void report_left_as_it_was(ExtraTextStore& store, std::int16_t result)
{
    const std::string problem = store_problem(store, result, std::string::npos);
    std::fprintf(stderr, "textedit: %s; it is left as it was\n", problem.c_str());
}

bool is_standard_stream(const char* path) { return path == nullptr || std::strcmp(path, "-") == 0; }

// What both runs need: the dictionaries for the game's texts, and every text of XTRATEXT.DAT,
// since an export would show a text it could not read as the game's and an import would lose it.
bool load_texts(ExtraTextStore& store, TextDictionaries& dictionaries)
{
    std::int16_t loaded = LOAD_DONE;
    std::string problem;
    if (load_game_texts(store, dictionaries, loaded, problem) != 0) {
        report(problem.c_str());
        return false;
    }
    if (store.unreadable()) {
        report_left_as_it_was(store, SAVE_REFUSED);
        return false;
    }
    if (loaded == LOAD_NO_MEMORY) {
        report("not enough memory for the texts of XTRATEXT.DAT");
        return false;
    }
    if (loaded == LOAD_DAMAGED)
        report("XTRATEXT.DAT is damaged: only the texts before the damage were read");
    return true;
}

// Also under another case of its letters, as the programs find their files.
bool is_game_file(const std::string& path)
{
    for (const char* name : GAME_FILES) {
        const std::string game_file = find_dos_path(name);
        if (same_file(path, game_file) || same_file(find_dos_path(path), game_file))
            return true;
    }
    return false;
}

bool write_whole(std::FILE* stream, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size()
        && std::fflush(stream) == 0;
}

bool write_output(const char* path, const std::string& text)
{
    if (is_standard_stream(path))
        return write_whole(stdout, text);
    StreamHandle stream(std::fopen(path, "wb"));
    if (!stream)
        return false;
    const bool written = write_whole(stream.get(), text);
    return std::fclose(stream.release()) == 0 && written;
}

bool read_input(const char* path, std::string& text)
{
    StreamHandle opened;
    std::FILE* stream = stdin;
    if (!is_standard_stream(path)) {
        opened.reset(std::fopen(path, "rb"));
        stream = opened.get();
    }
    if (stream == nullptr)
        return false;
    char chunk[READ_CHUNK];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, stream);
        text.append(chunk, got);
        if (got < sizeof chunk)
            return std::ferror(stream) == 0;
    }
}

int report_save(ExtraTextStore& store, std::int16_t saved)
{
    switch (saved) {
    case SAVE_DONE:
        if (!store.backup().empty())
            std::fprintf(stderr, "textedit: the damaged %s is kept as %s\n", store.file().c_str(),
                store.backup().c_str());
        return 0;
    case SAVE_CHANGED_ELSEWHERE:
        report("XTRATEXT.DAT was changed by another program while the texts were read; nothing "
               "was written");
        break;
    default:
        report_left_as_it_was(store, saved);
        break;
    }
    return EXIT_TEXT_FILE_FAILED;
}

// The save is the last thing the run does: a request to end that comes during it waits until
// the file is whole, and then gives the exit status.
int save_texts(ExtraTextStore& store)
{
    note_stop_signals();
    return exit_status_after(report_save(store, store.save()));
}

}

int export_texts(ExtraTextStore& store, TextDictionaries& dictionaries, const char* path)
{
    if (!load_texts(store, dictionaries))
        return EXIT_TEXT_FILE_FAILED;
    if (!is_standard_stream(path) && is_game_file(path)) {
        report_about(path, "is a game file that the texts come from; it is not overwritten");
        return EXIT_TEXT_FILE_FAILED;
    }
    if (!write_output(path, write_text_file(store, dictionaries))) {
        report_about(is_standard_stream(path) ? "standard output" : path, "cannot be written");
        return EXIT_TEXT_FILE_FAILED;
    }
    return 0;
}

int import_texts(ExtraTextStore& store, TextDictionaries& dictionaries, const char* path)
{
    if (!load_texts(store, dictionaries))
        return EXIT_TEXT_FILE_FAILED;
    const char* shown_name = is_standard_stream(path) ? "standard input" : path;
    std::string file;
    if (!read_input(path, file)) {
        report_about(shown_name, "cannot be read");
        return EXIT_TEXT_FILE_FAILED;
    }
    const TextFileContents contents = read_text_file(file);
    for (const TextFileError& error : contents.errors)
        std::fprintf(
            stderr, "textedit: %s:%d: %s\n", shown_name, error.line, error.message.c_str());
    if (!contents.errors.empty()) {
        std::fprintf(stderr, "textedit: nothing was written to %s\n", STORE_FILE);
        return EXIT_TEXT_FILE_FAILED;
    }
    if (!apply_text_file(contents, store)) {
        report("not enough memory for the texts; nothing was written");
        return EXIT_TEXT_FILE_FAILED;
    }
    return save_texts(store);
}
