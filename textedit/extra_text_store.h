// The user's own texts for the catalogue items, one per catalogue slot, and their file
// XTRATEXT.DAT. An empty slot stands for the game's own text; an empty text is a text like any
// other.
#pragma once

#include "catalogue.h"
#include "files.h"
#include "text_buffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TextDictionaries;

// The longest text that a record of XTRATEXT.DAT holds: its length word counts the terminating
// zero. put_text cuts a longer one there.
constexpr std::size_t LONGEST_STORED_TEXT = 65534;

// Results of load.
enum class LoadResult : std::int16_t {
    done = 0,
    cannot_open = 1, // there is no such file
    no_memory = 2,
    damaged = 3, // stopped before the end: a record cut short, a read error
    unreadable = 4, // there, but it could not be opened and read
    interrupted = 5, // a request to end came while it was opened: nothing was loaded
};

// Results of save and save_recovery.
enum class SaveResult : std::int16_t {
    done = 0,
    failed = 1, // nothing was replaced
    changed_elsewhere = 2, // another program changed the file since it was read
    refused = 3, // the file could not be read, so it is never replaced
    no_backup = 4, // the damaged file could not be kept: nothing replaced
    interrupted = 5, // a request to end came while the damaged file was read: nothing replaced
};

// The names the store's other files take from its file's name, each tried in this order: the
// backups of the old file of a damaged load, and the recovery files. Neither ever replaces one.
constexpr const char* BACKUP_EXTENSIONS[]
    = { ".BAK", ".BK1", ".BK2", ".BK3", ".BK4", ".BK5", ".BK6", ".BK7", ".BK8", ".BK9" };
constexpr const char* RECOVERY_EXTENSIONS[]
    = { ".SAV", ".SA1", ".SA2", ".SA3", ".SA4", ".SA5", ".SA6", ".SA7", ".SA8", ".SA9" };

// The records of a file in the store's form, as the store would load them.
struct StoreRecords {
    std::optional<std::string> texts[TEXT_ITEM_COUNT]; // by slot
    std::vector<std::string> unknown_records; // whole records, in the order found
};
// Decodes `bytes` as load decodes the file: true when they are a whole file of the store's form,
// records ended by the end marker and nothing after it. `records` gets what was read.
bool read_store_records(std::string_view bytes, StoreRecords& records);

// Where a recovery file could not be written, and why.
struct RecoveryFailure {
    std::string folder; // "" for a place not tried
    FileFailure failure;
};

class ExtraTextStore {
public:
    // All slots empty. file_name is not copied; the file is looked up as DOS would, without regard
    // to case, when it is loaded or saved.
    explicit ExtraTextStore(const char* file_name);
    ExtraTextStore(const ExtraTextStore&) = delete;
    ExtraTextStore& operator=(const ExtraTextStore&) = delete;

    // Adds the texts of the file to the slots; keeps what was read before any failure. Records
    // whose number no catalogue entry carries are kept as they are, for the save.
    [[nodiscard]] LoadResult load();
    // Puts every text of `records` into its slot and its records of unknown numbers in the place
    // of the store's records of the same numbers; the other slots and records stay. False when
    // memory ran out.
    bool take_records(const StoreRecords& records);
    // True when take_records would change what the store holds.
    bool lacks_any_of(const StoreRecords& records) const;
    // Writes every slot that holds a text, in slot order, then the records of unknown numbers as
    // they were found, to a new file that then replaces the old one; on failure the old file is
    // left as it was. A file that another program changed since the load is not overwritten
    // unless `overwrite_changed`; after a damaged load the old file is first kept under the first
    // free backup name, once.
    [[nodiscard]] SaveResult save(bool overwrite_changed = false);
    // Writes what save would write, the text open in the line editor included, to the first free
    // recovery file beside the file, or when none can be written there to the first free one of
    // the same names in the home folder; never replaces one. `written` gets its path.
    [[nodiscard]] SaveResult save_recovery(std::string& written);

    // True when the file was there but could not be read: it will not be replaced.
    bool unreadable() const { return file_unreadable; }
    // True when the load stopped at damage and the old file is not yet kept as a backup.
    bool backup_due() const { return load_damaged; }
    // Why the last load or save that failed did (the load's stays while the file is unreadable).
    const FileFailure& failure() const { return failed; }
    // Why the last save_recovery that failed did beside the file, and in the home folder when it
    // tried there too (its folder is "" when it did not: no home folder is known, or it is the
    // file's own folder).
    const RecoveryFailure& recovery_failure() const { return recovery_failed; }
    const RecoveryFailure& home_recovery_failure() const { return home_recovery_failed; }
    // The file as the messages name it: its name as found, in the current folder.
    const std::string& file() { return file_path(); }
    // The backup that the next save would keep the damaged file as, "" when every name is taken.
    std::string next_backup();
    // The backup that the last save kept, or that a SaveResult::no_backup failed to write ("" when
    // every name was taken then); "" when the save needed none.
    const std::string& backup() const { return backup_path; }
    // True when the texts (the one open in the line editor included) differ from the file's as
    // last loaded or saved.
    bool has_unsaved_edits() const;

    // What the chooser shows for a slot: its text, or the preview of the game's own text.
    std::string shown_text(const TextDictionaries& dictionaries, std::int16_t slot) const;
    // The game's token form of the text of a text number, written into `coded`; nullptr when the
    // number is no catalogue item or its slot is empty.
    const char* encode(std::int16_t text_number, TextBuffer& coded) const;

    // The slot's text, or nullptr for an empty slot.
    const char* text(int slot) const;
    // Replaces the slot's text. When no memory is left the slot ends empty and false is returned.
    bool put_text(int slot, std::string_view new_text);
    // Empties the slot: the game's own text stands for it again.
    void clear_text(int slot);

private:
    const char* file_name;
    std::string found_path; // the file that load read, and that save replaces
    std::unique_ptr<char[]> texts[TEXT_ITEM_COUNT];
    std::vector<std::string> unknown_records; // whole records, in the order found
    bool file_unreadable = false;
    bool load_damaged = false; // until the next save has kept the old file as the backup
    FileIdentity kept_file; // the damaged file as a backup of it was kept
    std::string backup_path;
    FileFailure failed;
    RecoveryFailure recovery_failed;
    RecoveryFailure home_recovery_failed;
    FileIdentity loaded_file; // the file as the load or the last save left it
    std::vector<std::uint8_t> clean_image; // what the file holds, as the store would write it
    int open_slot = NO_TEXT_ITEM; // the slot open in the line editor
    std::string open_start; // the text that the line editor started from
    const TextBuffer* open_live = nullptr; // the editor's text while the editor runs
    std::string open_kept; // the editor's text as a stop left it
    std::optional<std::string> open_game_text; // the game's own text of the open slot

    friend class OpenText;
    void editor_opened(int slot, const TextBuffer& live, const char* game_text);
    void editor_stopped();
    void editor_closed();
    std::string_view open_text() const;
    bool store_open_text();

    const std::string& file_path();
    std::string sibling_path(const char* extension);
    std::string recovery_path(const std::string& home, const char* extension);
    [[nodiscard]] SaveResult write_recovery(const std::string& home,
        const std::vector<std::uint8_t>& bytes, std::string& written, FileFailure& failure);
    std::vector<std::uint8_t> file_image(bool with_open_text) const;
    [[nodiscard]] LoadResult read_records(std::FILE* file);
    [[nodiscard]] SaveResult keep_damaged_file(const FileIdentity& now);
};

// The line editor open on a slot of the store, for as long as this lives: its text `live` counts
// as the slot's for has_unsaved_edits and save_recovery whenever it differs from the text it
// started from. When `game_text` is given, an open text equal to it counts as an empty slot, as
// the editor leaves it. Made after `live` and gone before it, so the store never follows a buffer
// that has gone: a text that store_text has not stored by then (the program has to stop) goes on
// counting, in the store's own copy.
class OpenText {
public:
    OpenText(
        ExtraTextStore& store, int slot, const TextBuffer& live, const char* game_text = nullptr);
    ~OpenText();
    OpenText(const OpenText&) = delete;
    OpenText& operator=(const OpenText&) = delete;

    // Puts the text into its slot, or empties the slot for the game's own text; from then on only
    // the slot counts. False when no memory was left: the slot is empty then.
    bool store_text();

private:
    ExtraTextStore& store;
    bool stored = false;
};

// What a message says of a failed save of the store (SaveResult::refused also for the load that
// found the file unreadable), without the program's name: which file, in which folder (one longer
// than `folder_room` characters cut from its start), and why, as in "cannot write XTRATEXT.DAT in
// /games/zova: Permission denied".
std::string store_problem(ExtraTextStore& store, SaveResult result, std::size_t folder_room);
// Why the last save_recovery failed, without the program's name, each folder longer than
// `folder_room` characters cut from its start: "cannot write a recovery file in /games/zova:
// Permission denied, nor in /home/me: No space left on device".
std::string recovery_problem(ExtraTextStore& store, std::size_t folder_room);
