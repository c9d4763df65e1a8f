// XTRATEXT.DAT: records laid end to end, ended by a zero text number. Integers little-endian.
//
//   offset  width  field
//   0       2      text number, signed; 0 ends the file
//   2       2      length n, unsigned: the text's bytes including its terminating zero
//   4       n      the text and a zero byte
//
// Records whose number no catalogue entry carries belong to the game all the same: they are kept
// byte for byte and written after the known ones. The file is replaced, never rewritten in place
// (see FileReplacement), and one that could not be read is never replaced at all.
#include "extra_text_store.h"

#include "dictionaries.h"
#include "dos_files.h"
#include "little_endian.h"
#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>

namespace {

constexpr std::size_t RECORD_HEAD_SIZE = 4;

void append_record(std::vector<std::uint8_t>& bytes, std::int16_t number, std::string_view text)
{
    std::uint8_t head[RECORD_HEAD_SIZE];
    write_i16le(&head[0], number);
    write_u16le(&head[2], static_cast<std::uint16_t>(text.size() + 1));
    bytes.insert(bytes.end(), head, head + RECORD_HEAD_SIZE);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// A folder for a message, cut from its start to at most `room` characters.
std::string shown_folder(const std::string& folder, std::size_t room)
{
    constexpr std::string_view CUT = "...";
    if (folder.size() <= room || room <= CUT.size())
        return folder;
    return std::string(CUT) + folder.substr(folder.size() - (room - CUT.size()));
}

}

ExtraTextStore::ExtraTextStore(const char* name)
    : file_name(name)
{
    clean_image = file_image(false);
}

const std::string& ExtraTextStore::file_path()
{
    if (found_path.empty())
        found_path = find_dos_path(file_name);
    return found_path;
}

// XTRATEXT.DAT gives XTRATEXT.BAK, found without regard to case like the file itself.
std::string ExtraTextStore::sibling_path(const char* extension)
{
    return find_dos_path(std::filesystem::path(file_name).replace_extension(extension).string());
}

const char* ExtraTextStore::text(int slot) const
{
    return slot >= 0 && slot < TEXT_ITEM_COUNT ? texts[slot].get() : nullptr;
}

bool ExtraTextStore::put_text(int slot, std::string_view new_text)
{
    texts[slot].reset();
    const std::size_t length = std::min(new_text.size(), LONGEST_STORED_TEXT);
    texts[slot].reset(new (std::nothrow) char[length + 1]);
    if (!texts[slot])
        return false;
    std::memcpy(texts[slot].get(), new_text.data(), length);
    texts[slot][length] = '\0';
    return true;
}

void ExtraTextStore::clear_text(int slot) { texts[slot].reset(); }

std::string ExtraTextStore::shown_text(
    const TextDictionaries& dictionaries, std::int16_t slot) const
{
    if (slot < 0 || slot >= TEXT_ITEM_COUNT)
        return "<invalid>";
    if (texts[slot])
        return texts[slot].get();
    TextBuffer expansion;
    return expand_game_text(dictionaries, text_item(slot).number, expansion);
}

namespace {

// How a run of records ended.
enum class RecordsEnd {
    marker, // the end marker
    end_of_bytes, // the end of the bytes where a text number was due
    damaged, // a record cut short
    no_memory,
};

// The one decoder of the records, over `read(into, count)`, which gives the number of bytes it
// copied, fewer only at the end. Each text goes to `take(slot, text)` (false when no memory is
// left); records of unknown numbers are kept whole in `unknown`. A text cut short keeps the bytes
// that are there, up to a zero byte.
template <typename Read, typename Take>
RecordsEnd decode_records(Read&& read, Take&& take, std::vector<std::string>& unknown)
{
    std::uint8_t head[RECORD_HEAD_SIZE];
    for (;;) {
        const std::size_t number_bytes = read(head, 2);
        if (number_bytes == 0)
            return RecordsEnd::end_of_bytes; // no end marker: nothing lost
        if (number_bytes < 2 || read_i16le(head) == 0)
            return number_bytes < 2 ? RecordsEnd::damaged : RecordsEnd::marker;
        if (read(head + 2, 2) != 2)
            return RecordsEnd::damaged;
        const std::size_t length = read_u16le(head + 2);
        std::unique_ptr<char[]> bytes(new (std::nothrow) char[length + 1]);
        if (!bytes)
            return RecordsEnd::no_memory;
        const std::size_t got = read(bytes.get(), length);
        const int slot = find_text_item(read_i16le(head));
        if (slot == NO_TEXT_ITEM) {
            if (got < length)
                return RecordsEnd::damaged; // kept whole in the backup, not half in the new file
            std::string record(reinterpret_cast<const char*>(head), RECORD_HEAD_SIZE);
            record.append(bytes.get(), length);
            unknown.push_back(std::move(record));
            continue;
        }
        const void* zero = std::memchr(bytes.get(), 0, got);
        const std::size_t text_length = zero == nullptr
            ? got
            : static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.get());
        if (!take(slot, std::string_view(bytes.get(), text_length)))
            return RecordsEnd::no_memory;
        if (got < length)
            return RecordsEnd::damaged;
    }
}

std::int16_t record_number(const std::string& record)
{
    return read_i16le(reinterpret_cast<const std::uint8_t*>(record.data()));
}

bool holds_number(const std::vector<std::string>& records, std::int16_t number)
{
    return std::any_of(records.begin(), records.end(),
        [number](const std::string& record) { return record_number(record) == number; });
}

// The records of unknown numbers that `held` has once those of `taken` replace the records of
// their numbers: in the place of the first of them, or at the end for a number new to `held`.
std::vector<std::string> merged_records(
    const std::vector<std::string>& held, const std::vector<std::string>& taken)
{
    std::vector<std::string> merged;
    std::vector<std::int16_t> placed;
    const auto place = [&](std::int16_t number) {
        placed.push_back(number);
        for (const std::string& record : taken)
            if (record_number(record) == number)
                merged.push_back(record);
    };
    for (const std::string& record : held) {
        const std::int16_t number = record_number(record);
        if (!holds_number(taken, number))
            merged.push_back(record);
        else if (std::find(placed.begin(), placed.end(), number) == placed.end())
            place(number);
    }
    for (const std::string& record : taken)
        if (!holds_number(held, record_number(record))
            && std::find(placed.begin(), placed.end(), record_number(record)) == placed.end())
            place(record_number(record));
    return merged;
}

}

bool read_store_records(std::string_view bytes, StoreRecords& records)
{
    std::size_t at = 0;
    const auto read = [&bytes, &at](void* into, std::size_t count) {
        const std::size_t got = std::min(count, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, got);
        at += got;
        return got;
    };
    const auto take = [&records](int slot, std::string_view text) {
        records.texts[slot] = std::string(text);
        return true;
    };
    return decode_records(read, take, records.unknown_records) == RecordsEnd::marker
        && at == bytes.size();
}

// The records up to the end marker or the end of the file.
LoadResult ExtraTextStore::read_records(std::FILE* file)
{
    const auto read
        = [file](void* into, std::size_t count) { return std::fread(into, 1, count, file); };
    const auto take = [this](int slot, std::string_view text) { return put_text(slot, text); };
    switch (decode_records(read, take, unknown_records)) {
    case RecordsEnd::marker:
        return LoadResult::done;
    case RecordsEnd::end_of_bytes:
        return std::ferror(file) ? LoadResult::damaged : LoadResult::done;
    case RecordsEnd::damaged:
        return LoadResult::damaged;
    case RecordsEnd::no_memory:
        break;
    }
    return LoadResult::no_memory;
}

bool ExtraTextStore::take_records(const StoreRecords& records)
{
    unknown_records = merged_records(unknown_records, records.unknown_records);
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        if (records.texts[slot] && !put_text(slot, *records.texts[slot]))
            return false;
    return true;
}

bool ExtraTextStore::lacks_any_of(const StoreRecords& records) const
{
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        if (records.texts[slot] && (!texts[slot] || *records.texts[slot] != texts[slot].get()))
            return true;
    return merged_records(unknown_records, records.unknown_records) != unknown_records;
}

LoadResult ExtraTextStore::load()
{
    StreamHandle file;
    const FileOpen opened = open_regular_stream(file_path(), FileAccess::read, file, &failed);
    if (opened == FileOpen::missing)
        return LoadResult::cannot_open;
    if (opened == FileOpen::interrupted)
        return LoadResult::interrupted;
    if (opened == FileOpen::refused) {
        file_unreadable = true;
        return LoadResult::unreadable;
    }
    loaded_file = identify_open_file(stream_descriptor(file.get()));
    const LoadResult result = read_records(file.get());
    load_damaged = result != LoadResult::done;
    clean_image = file_image(false);
    return result;
}

std::vector<std::uint8_t> ExtraTextStore::file_image(bool with_open_text) const
{
    std::vector<std::uint8_t> bytes;
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const std::int16_t number = text_item(slot).number;
        if (with_open_text && slot == open_slot && open_text() != open_start) {
            if (!open_game_text || open_text() != *open_game_text)
                append_record(bytes, number, open_text());
        } else if (texts[slot])
            append_record(bytes, number, texts[slot].get());
    }
    for (const std::string& record : unknown_records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::string_view ExtraTextStore::open_text() const
{
    if (open_live == nullptr)
        return open_kept;
    return std::string_view(open_live->bytes, strnlen(open_live->bytes, TEXT_WORK_BUFFER_SIZE));
}

void ExtraTextStore::editor_opened(int slot, const TextBuffer& live, const char* game_text)
{
    open_slot = slot;
    open_live = &live;
    open_start = open_text();
    open_kept.clear();
    open_game_text.reset();
    if (game_text != nullptr)
        open_game_text = game_text;
}

void ExtraTextStore::editor_stopped()
{
    open_kept = open_text();
    open_live = nullptr;
}

void ExtraTextStore::editor_closed()
{
    open_slot = NO_TEXT_ITEM;
    open_live = nullptr;
    open_start.clear();
    open_kept.clear();
    open_game_text.reset();
}

bool ExtraTextStore::store_open_text()
{
    const std::string_view text = open_text();
    bool done = true;
    if (open_game_text && text == *open_game_text)
        clear_text(open_slot);
    else
        done = put_text(open_slot, text);
    editor_closed();
    return done;
}

OpenText::OpenText(ExtraTextStore& editing, int slot, const TextBuffer& live, const char* game_text)
    : store(editing)
{
    store.editor_opened(slot, live, game_text);
}

OpenText::~OpenText()
{
    if (!stored)
        store.editor_stopped();
}

bool OpenText::store_text()
{
    stored = true;
    return store.store_open_text();
}

bool ExtraTextStore::has_unsaved_edits() const { return file_image(true) != clean_image; }

std::string ExtraTextStore::next_backup()
{
    for (const char* extension : BACKUP_EXTENSIONS) {
        const std::string path = sibling_path(extension);
        if (!path_exists(path))
            return path;
    }
    return {};
}

// The first free backup name takes the damaged file; one that another program takes meanwhile
// passes to the next.
SaveResult ExtraTextStore::keep_damaged_file(const FileIdentity& now)
{
    for (const char* extension : BACKUP_EXTENSIONS) {
        backup_path = sibling_path(extension);
        const BackupResult kept = keep_backup(file_path(), backup_path, &failed);
        if (kept == BackupResult::taken)
            continue;
        if (kept == BackupResult::interrupted)
            return SaveResult::interrupted;
        if (kept != BackupResult::kept)
            return SaveResult::no_backup;
        kept_file = now;
        return SaveResult::done;
    }
    backup_path.clear();
    failed = { FileFault::taken, 0, {} };
    return SaveResult::no_backup;
}

SaveResult ExtraTextStore::save(bool overwrite_changed)
{
    backup_path.clear();
    if (file_unreadable)
        return SaveResult::refused;
    failed = {};
    FileReplacement replacement;
    if (replacement.begin(file_path()) != ReplaceResult::done) {
        failed = replacement.failure();
        return SaveResult::failed;
    }
    // Looked at under the replacement's lock, so that no other editor's save comes in between.
    const FileIdentity now = identify_file(file_path());
    if (!overwrite_changed && !same_identity(now, loaded_file))
        return SaveResult::changed_elsewhere;
    // A save that failed after the backup was kept does not keep the same file again.
    if (load_damaged && now.present && !same_identity(now, kept_file)) {
        const SaveResult kept = keep_damaged_file(now);
        if (kept != SaveResult::done)
            return kept;
    }
    const std::vector<std::uint8_t> bytes = file_image(false);
    FileIdentity written;
    if (!replacement.write(bytes.data(), bytes.size())
        || replacement.commit(&written) != ReplaceResult::done) {
        failed = replacement.failure();
        return SaveResult::failed;
    }
    load_damaged = false;
    loaded_file = written;
    clean_image = bytes;
    return SaveResult::done;
}

// XTRATEXT.SAV and the like beside the file, or in `home` when that is not "".
std::string ExtraTextStore::recovery_path(const std::string& home, const char* extension)
{
    if (home.empty())
        return sibling_path(extension);
    return find_dos_file(
        home, std::filesystem::path(file_name).filename().replace_extension(extension).string());
}

SaveResult ExtraTextStore::write_recovery(const std::string& home,
    const std::vector<std::uint8_t>& bytes, std::string& written, FileFailure& failure)
{
    FileReplacement replacement;
    bool begun = false;
    for (const char* extension : RECOVERY_EXTENSIONS) {
        const std::string path = recovery_path(home, extension);
        if (path_exists(path))
            continue;
        if (begun)
            replacement.retarget(path);
        else if (replacement.begin(path) != ReplaceResult::done
            || !replacement.write(bytes.data(), bytes.size())) {
            failure = replacement.failure();
            return SaveResult::failed;
        }
        begun = true;
        // Another program may take the name first; the next one is tried then.
        const ReplaceResult result = replacement.commit_new();
        if (result == ReplaceResult::exists)
            continue;
        if (result != ReplaceResult::done) {
            failure = replacement.failure();
            return SaveResult::failed;
        }
        written = path;
        return SaveResult::done;
    }
    failure = { FileFault::taken, 0, {} };
    return SaveResult::failed;
}

// A folder that cannot be written (a read-only game folder, a full disk) leaves the home folder,
// the one place that a user can always be expected to write.
SaveResult ExtraTextStore::save_recovery(std::string& written)
{
    const std::vector<std::uint8_t> bytes = file_image(true);
    const std::filesystem::path folder = std::filesystem::path(file_name).parent_path();
    recovery_failed = { folder.empty() ? current_folder() : folder.string(), {} };
    home_recovery_failed = {};
    if (write_recovery({}, bytes, written, recovery_failed.failure) == SaveResult::done)
        return SaveResult::done;
    const std::string home = home_folder();
    if (home.empty() || same_file(home, folder.empty() ? "." : folder.string()))
        return SaveResult::failed;
    home_recovery_failed.folder = home;
    return write_recovery(home, bytes, written, home_recovery_failed.failure);
}

std::string store_problem(ExtraTextStore& store, SaveResult result, std::size_t folder_room)
{
    const FileFailure& failure = store.failure();
    const std::string where = store.file() + " in " + shown_folder(current_folder(), folder_room);
    if (failure.fault == FileFault::in_use)
        return where + " is in use by another program";
    if (result == SaveResult::no_backup && store.backup().empty()) {
        const std::string stem = std::filesystem::path(store.file()).stem().string();
        return "cannot keep the damaged " + where + ": " + stem + BACKUP_EXTENSIONS[0] + " and "
            + stem + BACKUP_EXTENSIONS[1] + " to " + stem
            + BACKUP_EXTENSIONS[std::size(BACKUP_EXTENSIONS) - 1] + " are all taken";
    }
    if (result == SaveResult::no_backup)
        return "cannot keep the damaged " + where + " as " + store.backup() + ": "
            + failure_text(failure);
    const char* verb = result == SaveResult::refused ? "cannot read " : "cannot write ";
    return verb + where + ": " + failure_text(failure);
}

std::string recovery_problem(ExtraTextStore& store, std::size_t folder_room)
{
    const std::string stem = std::filesystem::path(store.file()).stem().string();
    const auto place = [&stem, folder_room](const RecoveryFailure& tried) {
        const std::string why = tried.failure.fault == FileFault::taken
            ? stem + RECOVERY_EXTENSIONS[0] + " and " + stem + RECOVERY_EXTENSIONS[1] + " to "
                + stem + RECOVERY_EXTENSIONS[std::size(RECOVERY_EXTENSIONS) - 1] + " are all taken"
            : failure_text(tried.failure);
        return shown_folder(tried.folder, folder_room) + ": " + why;
    };
    std::string problem = "cannot write a recovery file in " + place(store.recovery_failure());
    if (!store.home_recovery_failure().folder.empty())
        problem += ", nor in " + place(store.home_recovery_failure());
    return problem;
}
