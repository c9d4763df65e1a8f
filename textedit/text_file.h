// The extra texts as a plain UTF-8 file that a person edits in any editor and that diffs well.
// Its first line is the mark `# The texts of textedit.`, by which an export is told from any other
// file. Every catalogue item stands in it in catalogue order: two comment lines that name the item
// and show the game's own text for reference, then one line with its number and what it shows.
//
//   # 86, goals: 1st line of goal scoring
//   # game: "<pwp> fires it past <dg> and scores!"
//   86 game
//
//   # 112, goals: 1st line of goal scoring
//   # game: "<pwp> scores on a wrist shot from the slot!"
//   112 "<pwp> scores from the slot!"
//
// - `NUMBER game`: the item shows the game's own text. `NUMBER "TEXT"`: it shows TEXT, which is
//   everything between the first and the last double quote of the line, so that blanks at either
//   end survive an editor and a quote inside needs no escape. `NUMBER ""` is an empty text: the
//   item shows nothing, not the game's text.
// - A line whose first character other than blanks is '#' is a comment; blank lines are passed
//   over, and so are blanks and tabs before the number and at the end of a line.
// - Characters are those of code page 437 (é, ½, ─, ...) but for its control codes below 32.
// - A text that holds a control code (written by another tool) is no text that the game can use,
//   and no line could give it back: it stands as a comment, its control codes as their glyphs,
//   and so an import leaves it as it is.
// - An item that the file leaves out keeps what it has. The second item numbered 964 stands as
//   comments only: the text of 964 is always the first one's.
// - A byte-order mark at the start and CR LF line ends read the same as without.
//
// An import also takes a file in XTRATEXT.DAT's own form, such as a recovery file (import_form).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ExtraTextStore;
struct StoreRecords;
struct TextDictionaries;

// The first line of every file that write_text_file writes.
constexpr std::string_view TEXT_FILE_MARK = "# The texts of textedit.";
// As many bytes as starts_as_text_file needs: a byte-order mark, the mark and a CR LF.
constexpr std::size_t TEXT_FILE_START_SIZE = 3 + TEXT_FILE_MARK.size() + 2;
// True when the first bytes of a file (TEXT_FILE_START_SIZE of them, or all of a shorter file)
// hold the mark as the first line, after a byte-order mark or none, ended by LF, CR LF or the end,
// or followed by a blank as in the exports of version 1.0.
bool starts_as_text_file(std::string_view start);

// The largest file that is read, far above the longest file that write_text_file writes.
constexpr std::size_t LONGEST_TEXT_FILE = 16 * 1024 * 1024;
// The errors that read_text_file keeps; the others are only counted.
constexpr std::size_t MOST_KEPT_ERRORS = 20;

// False for a text that holds a control code: the file shows it as a comment only.
bool can_stand_as_text(std::string_view text);

// The file of every catalogue item: the store's texts, and the game's own from the dictionaries.
std::string write_text_file(const ExtraTextStore& store, const TextDictionaries& dictionaries);

struct TextFileItem {
    int slot;
    bool game_text; // the item shows the game's own text
    std::string text; // code page 437 bytes, when not game_text
};

struct TextFileError {
    int line; // counted from 1
    std::string message;
};

struct TextFileContents {
    std::vector<TextFileItem> items; // in the order of the file
    // One for each line at fault, in the order of the file, up to MOST_KEPT_ERRORS of them.
    std::vector<TextFileError> errors;
    std::size_t more_errors = 0; // the lines at fault beyond those kept
};

// Reads a file in the form that write_text_file writes; the items are to be used only when there
// are no errors.
TextFileContents read_text_file(std::string_view file);

// Puts the items into the store: a text into its slot, and the game's text by emptying the slot.
// False when memory ran out.
bool apply_text_file(const TextFileContents& contents, ExtraTextStore& store);

// The forms of file that an import takes.
enum class ImportForm {
    store, // XTRATEXT.DAT's own: records ended by the end marker
    text,
};
// A file is in XTRATEXT.DAT's form when it does not start with the mark of the text form and
// reads whole as XTRATEXT.DAT does (read_store_records): its records then go to `records`. Every
// other file is taken for the text form, whose reader says what is wrong with it. No text that a
// person writes reads whole so: it would need zero bytes inside and two of them at its end.
ImportForm import_form(std::string_view file, StoreRecords& records);
