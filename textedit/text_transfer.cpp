// The export and import runs of textedit: they load what the editor loads, refuse the same files
// that it would not replace, and save with its save.
#include "text_transfer.h"

#include "ascii_case.h"
#include "catalogue.h"
#include "console.h"
#include "dictionaries.h"
#include "dos_files.h"
#include "exit_status.h"
#include "extra_text_store.h"
#include "files.h"
#include "platform.h"
#include "start_up.h"
#include "system_error.h"
#include "text_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr const char* STORE_FILE = "XTRATEXT.DAT";
constexpr std::size_t READ_CHUNK = 16384;
constexpr std::size_t MEBIBYTE = 1024 * 1024;

void report(const char* message) { std::fprintf(stderr, "textedit: %s\n", message); }

void report_about(const char* name, const char* message)
{
    std::fprintf(stderr, "textedit: %s %s\n", name, message);
}

// Every failure to read or write XTRATEXT.DAT says where and why, and that the file is whole.
void report_left_as_it_was(ExtraTextStore& store, SaveResult result)
{
    const std::string problem = store_problem(store, result, std::string::npos);
    std::fprintf(stderr, "textedit: %s; it is left as it was\n", problem.c_str());
}

bool is_standard_stream(const char* path) { return path == nullptr || std::strcmp(path, "-") == 0; }

// What both runs need: the dictionaries for the game's texts, and every text of XTRATEXT.DAT,
// since an export would show a text it could not read as the game's and an import would lose it.
bool load_texts(ExtraTextStore& store, TextDictionaries& dictionaries)
{
    LoadResult loaded = LoadResult::done;
    std::string problem;
    if (load_game_texts(store, dictionaries, loaded, problem) != 0) {
        report(problem.c_str());
        return false;
    }
    if (console_stopped())
        return false;
    if (store.unreadable()) {
        report_left_as_it_was(store, SaveResult::refused);
        return false;
    }
    if (loaded == LoadResult::no_memory) {
        report("not enough memory for the texts of XTRATEXT.DAT");
        return false;
    }
    if (loaded == LoadResult::damaged)
        report("XTRATEXT.DAT is damaged: only the texts before the damage were read");
    return true;
}

// The game's files and those that the programs keep beside them: an export writes no file of such
// a name (in any case, in any folder, there or not) and none that is one of them under another.
constexpr const char* GAME_FILE_NAMES[] = { "TXTTOK.DAT", "TXTWRD.DAT", "ACTION.DAT", "LEAGUE.DAT",
    "XTRATEXT.DAT", "XTRATEXT.SAV", "XTRATEXT.SA1", "XTRATEXT.SA2", "XTRATEXT.SA3", "XTRATEXT.SA4",
    "XTRATEXT.SA5", "XTRATEXT.SA6", "XTRATEXT.SA7", "XTRATEXT.SA8", "XTRATEXT.SA9", "XTRATEXT.BAK",
    "XTRATEXT.BK1", "XTRATEXT.BK2", "XTRATEXT.BK3", "XTRATEXT.BK4", "XTRATEXT.BK5", "XTRATEXT.BK6",
    "XTRATEXT.BK7", "XTRATEXT.BK8", "XTRATEXT.BK9", "XTRATEXT.DAT.tmp", "GAMEFILE.DAT", "TEAM.DAT",
    "TEAMV3.DAT" };

// A message with the system's reason for the failure, when there is one.
std::string with_reason(const char* message, SystemError error)
{
    return error == 0 ? std::string(message)
                      : std::string(message) + ": " + system_error_text(error);
}

void refuse_export(const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "textedit: %s is not written: %s\n", path.c_str(), why.c_str());
}

// The last part of a path, as either system reads it: after any / or \ or a drive's colon, and
// without the dots and blanks at its end that Windows drops.
std::string_view file_name_part(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\:");
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    return name;
}

// Reports why the export may not go to `path` when it names a game file.
bool is_game_file(const std::string& path)
{
    const std::string target = resolve_links(path);
    for (const char* name : GAME_FILE_NAMES) {
        if (same_ignoring_case(file_name_part(path), name)
            || same_ignoring_case(file_name_part(target), name)) {
            refuse_export(path, std::string(name) + " is the name of a game file");
            return true;
        }
        const std::string game_file = find_dos_path(name);
        if (same_file(path, game_file)) {
            refuse_export(path, "it is the game file " + game_file);
            return true;
        }
    }
    return false;
}

enum class Found {
    nothing,
    empty_or_export, // may be written over
    other_file,
    folder,
    other_kind, // a device, a FIFO, a socket
    unreadable,
    interrupted, // a request to end came while it was looked at
};

// What stands at a path, looked at without blocking on a device or FIFO.
Found look_at(const std::string& path, SystemError& error)
{
    StreamHandle file;
    const FileOpen opened = open_regular_stream(path, FileAccess::read, file);
    error = last_system_error();
    if (opened == FileOpen::missing)
        return Found::nothing;
    if (opened == FileOpen::interrupted)
        return Found::interrupted;
    if (opened == FileOpen::refused) {
        std::error_code unknown;
        const std::filesystem::file_status status = std::filesystem::status(
            std::filesystem::path(std::u8string(path.begin(), path.end())), unknown);
        if (std::filesystem::is_directory(status))
            return Found::folder;
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return Found::other_kind;
        return Found::unreadable;
    }
    char start[TEXT_FILE_START_SIZE];
    const std::size_t got = std::fread(start, 1, sizeof start, file.get());
    if (std::ferror(file.get())) {
        error = last_system_error();
        return Found::unreadable;
    }
    return got == 0 || starts_as_text_file(std::string_view(start, got)) ? Found::empty_or_export
                                                                         : Found::other_file;
}

// Whether the export may go to the file at `path`: only an empty file or an earlier export is
// written over, and so is a leftover of an export under the replacement's temporary name, which
// would be removed otherwise. Reports why not.
bool may_write_export(const std::string& path, bool& exists)
{
    SystemError error = 0;
    const Found found = look_at(path, error);
    exists = found != Found::nothing;
    switch (found) {
    case Found::nothing:
    case Found::empty_or_export:
        break;
    case Found::other_file:
        refuse_export(path,
            "it is neither empty nor an export of textedit (--export - > " + path
                + " writes anyway)");
        return false;
    case Found::folder:
        refuse_export(path, "it is a folder");
        return false;
    case Found::other_kind:
        refuse_export(path, "it is a device or a FIFO (--export - > " + path + " writes to it)");
        return false;
    case Found::unreadable:
        report_about(
            path.c_str(), (with_reason("cannot be read", error) + "; it is not written").c_str());
        return false;
    case Found::interrupted:
        stop_for_signal();
        return false;
    }
    const std::string temporary = resolve_links(path) + REPLACEMENT_SUFFIX;
    const Found in_the_way = look_at(temporary, error);
    if (in_the_way == Found::nothing || in_the_way == Found::empty_or_export)
        return true;
    if (in_the_way == Found::interrupted) {
        stop_for_signal();
        return false;
    }
    refuse_export(path, temporary + ", which the export is written to first, is in its way");
    return false;
}

void report_unwritten(const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "textedit: %s cannot be written: %s\n", path.c_str(), why.c_str());
}

// Writes the export to a new file beside `path` that then replaces it, so that a failure leaves
// an earlier export whole.
bool write_export(const std::string& path, bool exists, const std::string& text)
{
    FileReplacement output;
    ReplaceResult result = output.begin(path);
    SystemError error = last_system_error();
    if (result == ReplaceResult::done
        && !output.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
        error = last_system_error();
        result = ReplaceResult::failed;
    }
    if (result == ReplaceResult::done) {
        result = exists ? output.commit() : output.commit_new();
        error = last_system_error();
    }
    switch (result) {
    case ReplaceResult::done:
        return true;
    case ReplaceResult::read_only:
        report_unwritten(path, "it is read-only");
        break;
    case ReplaceResult::busy:
        report_unwritten(path, "another program is writing it");
        break;
    case ReplaceResult::exists:
        report_unwritten(path, "another program made a file of that name meanwhile");
        break;
    case ReplaceResult::failed:
        report_about(path.c_str(), with_reason("cannot be written", error).c_str());
        break;
    }
    return false;
}

bool write_standard_output(const std::string& text)
{
    if (write_standard_text(stdout, text) && std::fflush(stdout) == 0)
        return true;
    report_about("standard output", with_reason("cannot be written", last_system_error()).c_str());
    return false;
}

enum class InputRead { done, failed, too_large, interrupted };

// Reads the whole input, but no more than one byte past the largest file that is read.
InputRead read_input(const char* path, std::string& text, SystemError& error)
{
    StreamHandle opened;
    std::FILE* stream = stdin;
    if (!is_standard_stream(path)) {
        // The one place where the input is opened by its name.
        if (open_named_stream(path, "rb", opened) == FileOpen::interrupted)
            return InputRead::interrupted;
        stream = opened.get();
    }
    if (stream == nullptr) {
        error = last_system_error();
        return InputRead::failed;
    }
    char chunk[READ_CHUNK];
    while (text.size() <= LONGEST_TEXT_FILE) {
        const std::size_t wanted = std::min(sizeof chunk, LONGEST_TEXT_FILE + 1 - text.size());
        const std::size_t got = std::fread(chunk, 1, wanted, stream);
        text.append(chunk, got);
        if (got == wanted)
            continue;
        if (!std::ferror(stream))
            return InputRead::done;
        error = last_system_error();
        return InputRead::failed;
    }
    return InputRead::too_large;
}

// Each fault with its line, up to the number kept, then how many more there were.
void report_faults(const char* shown_name, const TextFileContents& contents)
{
    for (const TextFileError& error : contents.errors)
        std::fprintf(
            stderr, "textedit: %s:%d: %s\n", shown_name, error.line, error.message.c_str());
    if (contents.more_errors > 0)
        std::fprintf(stderr, "textedit: %s: ... and %zu more %s\n", shown_name,
            contents.more_errors, contents.more_errors == 1 ? "line at fault" : "lines at fault");
}

// The items whose text the export writes as comments only.
void warn_of_kept_texts(const ExtraTextStore& store)
{
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const char* text = store.text(slot);
        const TextItem& item = text_item(slot);
        if (text == nullptr || can_stand_as_text(text) || find_text_item(item.number) != slot)
            continue;
        std::fprintf(stderr,
            "textedit: the text of %d (%s) holds control codes; it is exported as a comment, "
            "and an import leaves it as it is\n",
            item.number, item.label);
    }
}

int report_save(ExtraTextStore& store, SaveResult saved)
{
    switch (saved) {
    case SaveResult::done:
        if (!store.backup().empty())
            std::fprintf(stderr, "textedit: the damaged %s is kept as %s\n", store.file().c_str(),
                store.backup().c_str());
        return EXIT_DONE;
    case SaveResult::changed_elsewhere:
        report("XTRATEXT.DAT was changed by another program while the texts were read; nothing "
               "was written");
        break;
    case SaveResult::interrupted:
        break; // the request to end gives the exit status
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

// A file in XTRATEXT.DAT's own form, such as a recovery file: its texts and records replace
// those of their numbers, and the rest stays.
int import_records(ExtraTextStore& store, const StoreRecords& records)
{
    if (!store.take_records(records)) {
        report("not enough memory for the texts; nothing was written");
        return EXIT_TEXT_FILE_FAILED;
    }
    return save_texts(store);
}

}

int export_texts(ExtraTextStore& store, TextDictionaries& dictionaries, const char* path)
{
    if (!load_texts(store, dictionaries))
        return EXIT_TEXT_FILE_FAILED;
    const std::string text = write_text_file(store, dictionaries);
    if (is_standard_stream(path)) {
        if (!write_standard_output(text))
            return EXIT_TEXT_FILE_FAILED;
    } else {
        bool exists = false;
        if (is_game_file(path) || !may_write_export(path, exists)
            || !write_export(path, exists, text))
            return EXIT_TEXT_FILE_FAILED;
    }
    warn_of_kept_texts(store);
    return EXIT_DONE;
}

int import_texts(ExtraTextStore& store, TextDictionaries& dictionaries, const char* path)
{
    if (!load_texts(store, dictionaries))
        return EXIT_TEXT_FILE_FAILED;
    const char* shown_name = is_standard_stream(path) ? "standard input" : path;
    std::string file;
    SystemError error = 0;
    const InputRead read = read_input(path, file, error);
    if (read == InputRead::interrupted) {
        stop_for_signal();
        return EXIT_TEXT_FILE_FAILED;
    }
    if (read == InputRead::failed) {
        report_about(shown_name, with_reason("cannot be read", error).c_str());
        return EXIT_TEXT_FILE_FAILED;
    }
    if (read == InputRead::too_large) {
        std::fprintf(stderr,
            "textedit: %s is larger than %zu MiB, the most that --import reads; nothing was "
            "written\n",
            shown_name, LONGEST_TEXT_FILE / MEBIBYTE);
        return EXIT_TEXT_FILE_FAILED;
    }
    StoreRecords records;
    if (import_form(file, records) == ImportForm::store)
        return import_records(store, records);
    const TextFileContents contents = read_text_file(file);
    report_faults(shown_name, contents);
    if (!contents.errors.empty()) {
        if (file.find('\0') != std::string::npos)
            report_about(shown_name,
                "is no whole file of XTRATEXT.DAT's form either: its records do not end in the "
                "end marker with nothing after it");
        std::fprintf(stderr, "textedit: nothing was written to %s\n", STORE_FILE);
        return EXIT_TEXT_FILE_FAILED;
    }
    if (!apply_text_file(contents, store)) {
        report("not enough memory for the texts; nothing was written");
        return EXIT_TEXT_FILE_FAILED;
    }
    return save_texts(store);
}
