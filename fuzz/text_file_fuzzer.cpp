// The text file of --export and --import. Any bytes that --import takes for one give errors (at
// most the kept number of them, the rest counted) or items that write and read back the same; any
// bytes that it takes for XTRATEXT.DAT's own form give records that a store takes and then holds;
// and any store's texts, written by the exporter and read back, come back as they were, but for
// those with control codes, which reading leaves as they are.
#include "catalogue.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "fuzz_support.h"
#include "little_endian.h"
#include "text_file.h"

#include <cstdlib>
#include <memory>
#include <optional>

using namespace std::string_literals;

namespace {

constexpr const char* NO_FILE = "NO-SUCH-FOLDER/XTRATEXT.DAT";
// A text that no line of a text file can give, so that a slot the file leaves out keeps it.
constexpr const char* LEFT_AS_IT_WAS = "\x01left as it was";

// Every text number expands to "Goal by <pwp>" but 112, whose text holds a tab and an é.
const TextDictionaries& dictionaries()
{
    static const std::unique_ptr<TextDictionaries> made = [] {
        auto loaded = std::make_unique<TextDictionaries>();
        if (use_text_dictionaries(*loaded, "\x01Goal by \x01\x02\0\x01Hit\t\x82\x01\0"s, "")
            != DictionariesResult::loaded)
            std::abort();
        write_i16le(&loaded->action_table[112 * ACTION_RECORD_SIZE], 2);
        return loaded;
    }();
    return *made;
}

std::optional<std::string> text_of(const ExtraTextStore& store, int slot)
{
    const char* text = store.text(slot);
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// Whether the file gives the slot's text: only the first item of a number stands with its own line,
// and only a text without control codes can.
bool file_gives(const ExtraTextStore& store, int slot)
{
    const char* text = store.text(slot);
    return find_text_item(text_item(slot).number) == slot
        && (text == nullptr || can_stand_as_text(text));
}

void check_read_back(const ExtraTextStore& store)
{
    const std::string file = write_text_file(store, dictionaries());
    if (file.size() > LONGEST_TEXT_FILE
        || !starts_as_text_file(std::string_view(file).substr(0, TEXT_FILE_START_SIZE)))
        std::abort();
    const TextFileContents contents = read_text_file(file);
    if (!contents.errors.empty() || contents.more_errors != 0)
        std::abort();
    ExtraTextStore again(NO_FILE);
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        again.put_text(slot, LEFT_AS_IT_WAS);
    if (!apply_text_file(contents, again))
        std::abort();
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const std::optional<std::string> want
            = file_gives(store, slot) ? text_of(store, slot) : LEFT_AS_IT_WAS;
        if (text_of(again, slot) != want)
            std::abort();
    }
}

// The input as a text file: errors within their bounds, or items that a store takes.
void read_as_text_file(std::string_view input)
{
    const TextFileContents contents = read_text_file(input);
    if (contents.errors.size() > MOST_KEPT_ERRORS
        || (contents.more_errors > 0 && contents.errors.size() != MOST_KEPT_ERRORS))
        std::abort();
    if (!contents.errors.empty())
        return;
    bool given[TEXT_ITEM_COUNT] = {};
    for (const TextFileItem& item : contents.items) {
        if (item.slot < 0 || item.slot >= TEXT_ITEM_COUNT || given[item.slot]
            || item.text.size() > LONGEST_STORED_TEXT || !can_stand_as_text(item.text)
            || item.text.find('\0') != std::string::npos)
            std::abort();
        given[item.slot] = true;
    }
    ExtraTextStore store(NO_FILE);
    if (!apply_text_file(contents, store))
        std::abort();
    check_read_back(store);
}

// The input as --import takes it: a whole file of XTRATEXT.DAT's form, never an export, whose
// texts a store then holds as they were, or a text file.
void read_as_import(std::string_view input)
{
    StoreRecords records;
    if (import_form(input, records) == ImportForm::text) {
        read_as_text_file(input);
        return;
    }
    if (starts_as_text_file(input.substr(0, TEXT_FILE_START_SIZE)))
        std::abort();
    for (const std::string& record : records.unknown_records)
        if (record.size() < 4
            || record.size() != 4 + read_u16le(reinterpret_cast<const std::uint8_t*>(&record[2])))
            std::abort();
    ExtraTextStore store(NO_FILE);
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        store.put_text(slot, LEFT_AS_IT_WAS);
    if (!store.take_records(records) || store.lacks_any_of(records))
        std::abort();
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const std::optional<std::string>& taken = records.texts[slot];
        if ((taken && taken->find('\0') != std::string::npos)
            || text_of(store, slot) != (taken ? *taken : LEFT_AS_IT_WAS))
            std::abort();
    }
}

// The input as the texts of a store, one part for each slot: an empty part leaves the slot empty,
// and any other gives it the text after the part's first byte.
void write_as_store(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = split_input(data, size, TEXT_ITEM_COUNT);
    ExtraTextStore store(NO_FILE);
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const std::string& part = parts[static_cast<std::size_t>(slot)];
        if (!part.empty() && !store.put_text(slot, std::string_view(part).substr(1)))
            std::abort();
    }
    check_read_back(store);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    read_as_import(std::string_view(reinterpret_cast<const char*>(data), size));
    write_as_store(data, size);
    return 0;
}
