// The extra texts as a plain UTF-8 file that a person edits in any editor and that diffs well.
// Every catalogue item stands in it in catalogue order: two comment lines that name the item and
// show the game's own text for reference, then one line with its number and what it shows.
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
// - An item that the file leaves out keeps what it has. The second item numbered 964 stands as
//   comments only: the text of 964 is always the first one's.
// - A byte-order mark at the start and CR LF line ends read the same as without.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ExtraTextStore;
struct TextDictionaries;

// The longest text that a record of XTRATEXT.DAT holds: its length word counts the terminating
// zero.
constexpr std::size_t LONGEST_STORED_TEXT = 65534;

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
    std::vector<TextFileError> errors; // one for each line at fault, in the order of the file
};

// Reads a file in the form that write_text_file writes; the items are to be used only when there
// are no errors.
TextFileContents read_text_file(std::string_view file);

// Puts the items into the store: a text into its slot, and the game's text by emptying the slot.
// False when memory ran out.
bool apply_text_file(const TextFileContents& contents, ExtraTextStore& store);
