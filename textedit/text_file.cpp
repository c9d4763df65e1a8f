// Writing and reading the extra texts as a plain UTF-8 file (the form is described in text_file.h).
#include "text_file.h"

#include "catalogue.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "glyphs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The mark alone on the first line, so that the first line tells an export from any other file.
constexpr const char* FILE_HEADING_AFTER_MARK
    = "\n# NUMBER \"TEXT\" gives an item your own text, NUMBER game the game's own. TEXT is "
      "everything\n# between the first and the last double quote of its line. Items left out keep "
      "what they have.\n# Lines beginning with # are comments.\n";
constexpr const char* GAME_TEXT_MARK = "game";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// What an item's lines take beside its game text and its own: the headings, the notes, the number.
constexpr std::size_t LONGEST_ITEM_HEADINGS = 1024;
// Every character of code page 437 takes at most 3 bytes in UTF-8.
static_assert(
    TEXT_ITEM_COUNT * (LONGEST_ITEM_HEADINGS + 3 * (TEXT_WORK_BUFFER_SIZE + LONGEST_STORED_TEXT))
        < LONGEST_TEXT_FILE,
    "every file that write_text_file writes can be read back");
// Far above any text number, so that a long run of digits still reads as a number of no item.
constexpr int NUMBER_CAP = 99999;

// A count as the messages write it, its digits in groups of three: "65,534".
std::string with_digit_groups(std::size_t count)
{
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come make whole groups of three: "65534"
        // has three left at index 2, which gives "65,534".
        if (i != 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

const char* group_name(std::uint8_t group)
{
    switch (group) {
    case GOALS_GROUP:
        return "goals";
    case HITS_GROUP:
        return "hits";
    case FIGHTS_GROUP:
        return "fights";
    }
    return "other";
}

void append_quoted(std::string& out, std::string_view cp437)
{
    // Quotes inside the text are not escaped. The reader strips just the outer pair, so say "hi"
    // comes back whole, as do blanks at either end of the text.
    out += '"';
    append_cp437_as_utf8(out, cp437);
    out += '"';
}

// An item's line: its number, and its text or the mark of the game's own.
void append_item_line(std::string& file, std::int16_t number, const char* text)
{
    file += std::to_string(number);
    file += ' ';
    if (text != nullptr)
        append_quoted(file, text);
    else
        file += GAME_TEXT_MARK;
    file += '\n';
}

// The cast matters where char is signed: without it, bytes from 128 up would be negative and count
// as control codes.
bool is_control_code(char byte) { return static_cast<std::uint8_t>(byte) < 32; }

// A text with control codes as comments, which an import passes over, so that it keeps the text.
void append_kept_text(std::string& file, std::int16_t number, const char* text)
{
    file += "# The text of " + std::to_string(number) + " holds control codes (";
    // Marking the codes first lists each one once and in rising order, however often the text
    // holds it. Code 0 cannot occur, as it ends the text.
    bool found[32] = {};
    for (const char* byte = text; *byte != '\0'; ++byte)
        if (is_control_code(*byte))
            found[static_cast<std::uint8_t>(*byte)] = true;
    const char* separator = "";
    for (int code = 1; code < 32; ++code) {
        if (!found[code])
            continue;
        file += separator + std::to_string(code);
        separator = ", ";
    }
    // The last "# " has no line end, so the item line appended next becomes a comment too.
    file += "), which the game cannot use;\n# an import leaves it as it is:\n# ";
    append_item_line(file, number, text);
}

// Writes one item as a blank line, comments with its heading and the game's text, then the line
// that an import reads. That line is left out for an item that shares an earlier item's number,
// and commented out for a text with control codes.
void append_item(
    std::string& file, const ExtraTextStore& store, const TextDictionaries& dictionaries, int slot)
{
    const TextItem& item = text_item(slot);
    char heading[256];
    std::snprintf(heading, sizeof heading, "\n# %d, %s: %s\n# game: ", item.number,
        group_name(item.group), item.label);
    file += heading;
    TextBuffer game;
    expand_game_text(dictionaries, item.number, game);
    // The length is bounded by the buffer, so a game text that fills it without a terminator is
    // not read past its end.
    append_quoted(file, std::string_view(game.bytes, strnlen(game.bytes, sizeof game.bytes)));
    file += '\n';
    // The lookup by number gives one slot for a number that several items share. The others get no
    // item line, because the reader refuses a number given twice.
    const int first = find_text_item(item.number);
    if (first != slot) {
        std::snprintf(heading, sizeof heading,
            "# %d is also the number of \"%s\" above, which takes every text of it;\n"
            "# this item always shows the game's own text.\n",
            item.number, text_item(first).label);
        file += heading;
        return;
    }
    const char* text = store.text(slot);
    // A null text means that the store has none for this slot, and append_item_line then writes
    // the mark of the game's own.
    if (text != nullptr && !can_stand_as_text(text))
        append_kept_text(file, item.number, text);
    else
        append_item_line(file, item.number, text);
}

bool is_blank(char character) { return character == ' ' || character == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string code_point_name(char32_t character)
{
    char name[16];
    // At least four hexadecimal digits, so a tab is named U+0009; the buffer has room for eight.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
    return name;
}

// The code page 437 form of a UTF-8 text, or the reason why it has none.
bool to_cp437(std::string_view utf8, std::string& cp437, std::string& fault)
{
    // On failure this holds the part converted so far, so callers use it only when the result is
    // true.
    cp437.clear();
    while (!utf8.empty()) {
        char32_t character = 0;
        const std::size_t length = decode_utf8(utf8, character);
        if (length == 0) {
            fault = "the text is not valid UTF-8";
            return false;
        }
        utf8.remove_prefix(length);
        if (character < 0x20 || character == 0x7F) {
            fault
                = code_point_name(character) + " is a control character, which a text cannot hold";
            return false;
        }
        const int code = cp437_from_unicode(character);
        if (code < 0) {
            fault = code_point_name(character) + " is not a character of code page 437";
            return false;
        }
        // Code page 437 has pictures for the codes below 32, such as U+263A for code 1. They are
        // refused here, as the stored byte would be the control code itself.
        if (code < 32) {
            fault = code_point_name(character) + " stands for the control code "
                + std::to_string(code) + ", which a text cannot hold";
            return false;
        }
        cp437 += static_cast<char>(code);
    }
    // Measured after the conversion, since the limit counts code page bytes: an accented letter of
    // two UTF-8 bytes counts as one.
    if (cp437.size() > LONGEST_STORED_TEXT) {
        fault = "the text is longer than " + with_digit_groups(LONGEST_STORED_TEXT) + " characters";
        return false;
    }
    return true;
}

// What one pass over a file gathers: the items and errors for the caller, and the lines needed to
// detect a number given twice.
struct Reader {
    TextFileContents contents;
    int given_on[TEXT_ITEM_COUNT] = {}; // the line that gave each slot, 0 for none yet
};

void fault(Reader& reader, int line, std::string message)
{
    TextFileContents& contents = reader.contents;
    // Once the list is full, further errors are only counted and their messages dropped.
    if (contents.errors.size() < MOST_KEPT_ERRORS)
        contents.errors.push_back({ line, std::move(message) });
    else
        ++contents.more_errors;
}

std::string_view leading_digits(std::string_view line)
{
    std::size_t count = 0;
    while (count < line.size() && line[count] >= '0' && line[count] <= '9')
        ++count;
    return line.substr(0, count);
}

// The value of a run of digits, capped.
int number_of(std::string_view digits)
{
    int number = 0;
    // Capping at each step keeps the product below a million, so no run of digits can overflow:
    // 123456789 gives 99999.
    for (const char digit : digits)
        number = std::min(number * 10 + (digit - '0'), NUMBER_CAP);
    return number;
}

void read_item_line(Reader& reader, std::string_view line, int line_number)
{
    // The digits are kept as typed for the messages, where the capped number would mislead.
    const std::string digits(leading_digits(line));
    const int number = number_of(digits);
    line.remove_prefix(digits.size());
    const std::string_view value = trimmed(line);
    // Tested on the rest of the line before trimming, so that 12"text" without a blank is refused.
    const bool separated = !line.empty() && is_blank(line.front());
    const bool game_text = value == GAME_TEXT_MARK;
    // The size test keeps a single quote from serving as both the opening and the closing one; ""
    // passes as an empty text.
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (digits.empty() || !separated || (!game_text && !quoted)) {
        fault(reader, line_number,
            "expected a comment, or a text number followed by game or by a text in double "
            "quotes");
        return;
    }
    // The range is tested before the cast, which would otherwise turn 65537 into 1 and change
    // another item.
    const int slot
        = number > INT16_MAX ? NO_TEXT_ITEM : find_text_item(static_cast<std::int16_t>(number));
    if (slot == NO_TEXT_ITEM) {
        fault(reader, line_number, "no item has the text number " + digits);
        return;
    }
    if (reader.given_on[slot] != 0) {
        fault(reader, line_number,
            "the text number " + digits + " was given on line "
                + std::to_string(reader.given_on[slot]) + " already");
        return;
    }
    // Noted before the text is converted, so a second line for the number is reported even when
    // the first one's text is refused.
    reader.given_on[slot] = line_number;
    TextFileItem item { slot, game_text, {} };
    std::string why;
    if (!game_text && !to_cp437(value.substr(1, value.size() - 2), item.text, why)) {
        fault(reader, line_number, why);
        return;
    }
    reader.contents.items.push_back(std::move(item));
}

}

bool starts_as_text_file(std::string_view start)
{
    if (start.starts_with(BYTE_ORDER_MARK))
        start.remove_prefix(BYTE_ORDER_MARK.size());
    if (!start.starts_with(TEXT_FILE_MARK))
        return false;
    start.remove_prefix(TEXT_FILE_MARK.size());
    // Exports of version 1.0 went on after the mark on its line, with a blank.
    return start.empty() || start.starts_with('\n') || start == "\r" || start.starts_with("\r\n")
        || start.starts_with(' ');
}

bool can_stand_as_text(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), is_control_code);
}

std::string write_text_file(const ExtraTextStore& store, const TextDictionaries& dictionaries)
{
    std::string file(TEXT_FILE_MARK);
    file += FILE_HEADING_AFTER_MARK;
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        append_item(file, store, dictionaries, slot);
    return file;
}

// Reads every line and gathers the errors instead of stopping at the first. The mark is not
// checked here; starts_as_text_file does that.
TextFileContents read_text_file(std::string_view file)
{
    if (file.starts_with(BYTE_ORDER_MARK))
        file.remove_prefix(BYTE_ORDER_MARK.size());
    Reader reader;
    int line_number = 0;
    while (!file.empty()) {
        const std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        // A last line without a line feed is taken whole, and the file is then empty, which ends
        // the loop.
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        // Blank lines and comments count too, so that the numbers in the errors match the file.
        ++line_number;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        read_item_line(reader, content, line_number);
    }
    // The move is spelled out because a member of a local object would otherwise be copied on
    // return.
    return std::move(reader.contents);
}

// Applies the items in file order and stops at the first text the store does not take; those
// before it stay applied. The errors in the contents are not looked at, so that is left to the
// caller.
bool apply_text_file(const TextFileContents& contents, ExtraTextStore& store)
{
    for (const TextFileItem& item : contents.items) {
        if (item.game_text)
            store.clear_text(item.slot);
        else if (!store.put_text(item.slot, item.text))
            return false;
    }
    return true;
}

ImportForm import_form(std::string_view file, StoreRecords& records)
{
    // The mark is tried first, then the store's form. A file that is neither counts as text, so
    // that the text reader can name its faulty lines.
    if (starts_as_text_file(file.substr(0, TEXT_FILE_START_SIZE)))
        return ImportForm::text;
    // Read into a local first, so the caller's records change only when the result is the store
    // form.
    StoreRecords read;
    if (!read_store_records(file, read))
        return ImportForm::text;
    records = std::move(read);
    return ImportForm::store;
}
