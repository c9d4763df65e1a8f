// Loading the game's dictionaries and expanding its texts. The game never writes a dictionary
// without its final zero, a token or word number beyond the file or an unclosed literal run, but
// nothing here relies on that: every offset is checked against the size of its block.
#include "dictionaries.h"

#include "console.h"
#include "dos_files.h"
#include "files.h"
#include "little_endian.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Puts the offset after each zero from offset 1 up to the next-to-last byte into the entries from
// `first` on, as far as `count` entries go, and returns the number of entries then in use. A zero
// in the last byte starts nothing.
std::size_t index_after_zeros(const std::uint8_t* data, std::size_t size, std::uint16_t* starts,
    std::size_t first, std::size_t count)
{
    std::fill(starts, starts + first, 0);
    std::size_t next = first;
    for (std::size_t at = 1; at + 1 < size && next < count; ++at)
        if (data[at] == 0)
            starts[next++] = static_cast<std::uint16_t>(at + 1);
    return next;
}

// Token strings are numbered from 1, and 0 designates the same string as 1. Their index is built
// at the first expansion (index_token_strings); room for it is taken with the file: one entry more
// than the file has bytes, the most zeros it can hold, so that a last string without its zero can
// be reached too.
bool reserve_token_index(TextDictionaries& dictionaries)
{
    dictionaries.token_count = 0;
    dictionaries.token_starts.reset(new (std::nothrow) std::uint16_t[dictionaries.token_size + 2]);
    return dictionaries.token_starts != nullptr;
}

// Words are numbered from 0.
bool index_words(TextDictionaries& dictionaries)
{
    dictionaries.word_starts.reset(new (std::nothrow) std::uint16_t[WORD_COUNT_LIMIT]);
    if (!dictionaries.word_starts)
        return false;
    dictionaries.word_count = index_after_zeros(dictionaries.word_data.get(),
        dictionaries.word_size, dictionaries.word_starts.get(), 1, WORD_COUNT_LIMIT);
    return true;
}

// Results of read_dictionary_file.
enum class FileRead { read, cannot_read, too_large, no_memory, interrupted };

FileRead read_dictionary_file(const char* name, std::size_t limit,
    std::unique_ptr<std::uint8_t[]>& data, std::size_t& size, FileFailure& failure)
{
    FileHandle file;
    const FileOpen opened
        = open_regular_file(find_dos_file("", name), FileAccess::read, file, &failure);
    if (opened == FileOpen::interrupted)
        return FileRead::interrupted;
    if (opened != FileOpen::opened)
        return FileRead::cannot_read;
    const long long bytes = file_size(file.get());
    if (bytes < 0) {
        failure = last_call_failure();
        return FileRead::cannot_read;
    }
    if (static_cast<unsigned long long>(bytes) > limit)
        return FileRead::too_large;
    size = static_cast<std::size_t>(bytes);
    data.reset(new (std::nothrow) std::uint8_t[size]);
    if (!data)
        return FileRead::no_memory;
    const long long got = read_up_to(file.get(), data.get(), size);
    if (got == READ_INTERRUPTED)
        return FileRead::interrupted;
    if (got < 0)
        failure = last_call_failure();
    // What a short read did not fill is zeros, never what the memory held before.
    const std::size_t filled = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (filled < size)
        std::memset(data.get() + filled, 0, size - filled);
    return got == static_cast<long long>(size) ? FileRead::read : FileRead::cannot_read;
}

DictionariesResult fail_dictionary(
    FileRead code, const char* file, const char* cannot_read_message, DictionaryFailure* failure)
{
    if (code == FileRead::interrupted)
        return DictionariesResult::interrupted;
    if (code == FileRead::cannot_read)
        out_text(cannot_read_message);
    else if (code == FileRead::too_large)
        out_text("Text file too large?\r\n");
    else {
        out_text("Insufficient memory");
        out_text("\r\n");
    }
    if (failure != nullptr) {
        failure->file = file;
        failure->cause = code == FileRead::cannot_read ? DictionariesResult::failed
            : code == FileRead::too_large              ? DictionariesResult::too_large
                                                       : DictionariesResult::no_memory;
    }
    return DictionariesResult::failed;
}

// A game text being expanded into a buffer, and how far the buffer is filled.
struct Expansion {
    const TextDictionaries& dictionaries;
    TextBuffer& text;
    std::size_t length = 0;
};

void append_piece(Expansion& expansion, const void* bytes, std::size_t count)
{
    const std::size_t room = TEXT_WORK_BUFFER_SIZE - 1 - expansion.length;
    count = std::min(count, room);
    std::memcpy(expansion.text.bytes + expansion.length, bytes, count);
    expansion.length += count;
    expansion.text.bytes[expansion.length] = '\0';
}

// The bytes of a zero-terminated piece starting at `offset` of a block, cut by the block's end.
std::size_t piece_length(const std::uint8_t* data, std::size_t size, std::size_t offset)
{
    if (offset >= size)
        return 0;
    const void* end = std::memchr(data + offset, 0, size - offset);
    return end == nullptr ? size - offset : static_cast<const std::uint8_t*>(end) - (data + offset);
}

void append_word(Expansion& expansion, std::size_t word)
{
    const TextDictionaries& dictionaries = expansion.dictionaries;
    if (word >= dictionaries.word_count)
        return;
    const std::uint8_t* data = dictionaries.word_data.get();
    const std::size_t start = dictionaries.word_starts[word];
    append_piece(expansion, data + start, piece_length(data, dictionaries.word_size, start));
}

void append_placeholder(Expansion& expansion, int code)
{
    char name[16];
    const int made = std::snprintf(name, sizeof name, "<%s>", PLACEHOLDER_NAMES[code]);
    append_piece(expansion, name, static_cast<std::size_t>(made));
}

// Appends the literal run that opens at `offset` and returns the offset of the byte that ends it:
// the closing 1, or the string's end when the run is not closed.
std::size_t append_literal_run(Expansion& expansion, std::size_t offset)
{
    const std::uint8_t* data = expansion.dictionaries.token_data.get();
    const std::size_t size = expansion.dictionaries.token_size;
    std::size_t end = offset + 1;
    while (end < size && data[end] != LITERAL_RUN && data[end] != 0)
        ++end;
    append_piece(expansion, data + offset + 1, end - offset - 1);
    return end;
}

constexpr std::size_t EXPANSION_LIMIT = 4000;

void expand_token_string(Expansion& expansion, std::size_t token_number)
{
    const TextDictionaries& dictionaries = expansion.dictionaries;
    if (token_number >= dictionaries.token_count)
        return;
    const std::uint8_t* data = dictionaries.token_data.get();
    const std::size_t size = dictionaries.token_size;
    for (std::size_t at = dictionaries.token_starts[token_number];
         at < size && data[at] != 0 && expansion.length < EXPANSION_LIMIT; ++at) {
        const std::uint8_t code = data[at];
        if (code == LITERAL_RUN) {
            at = append_literal_run(expansion, at);
            if (at >= size || data[at] == 0)
                break;
        } else if (code < FIRST_WORD_CODE)
            append_placeholder(expansion, code - FIRST_PLACEHOLDER_CODE);
        else
            append_word(expansion, code - FIRST_WORD_CODE);
    }
}

std::string make_preview(const TextBuffer& text)
{
    std::string preview;
    for (std::size_t i = 0; i < PREVIEW_LENGTH && text.bytes[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(text.bytes[i]);
        preview += byte < 32 || byte > 127 ? ' ' : static_cast<char>(byte);
    }
    return preview;
}

// Empties the images and their start tables; the action table is another file's.
void drop_images(TextDictionaries& dictionaries)
{
    dictionaries.token_data.reset();
    dictionaries.token_size = 0;
    dictionaries.token_starts.reset();
    dictionaries.token_count = 0;
    dictionaries.word_data.reset();
    dictionaries.word_size = 0;
    dictionaries.word_starts.reset();
    dictionaries.word_count = 0;
}

}

DictionariesResult load_text_dictionaries(
    TextDictionaries& dictionaries, DictionaryFailure* failure)
{
    FileFailure unasked;
    FileFailure& why = failure != nullptr ? failure->failure : unasked;
    FileRead code = read_dictionary_file(
        "TXTTOK.DAT", TOKEN_FILE_LIMIT, dictionaries.token_data, dictionaries.token_size, why);
    if (code != FileRead::read)
        return fail_dictionary(code, "TXTTOK.DAT", "Cannot read TXTTOK.DAT\r\n", failure);
    if (!reserve_token_index(dictionaries))
        return fail_dictionary(FileRead::no_memory, "TXTTOK.DAT", "", failure);
    code = read_dictionary_file(
        "TXTWRD.DAT", WORD_FILE_LIMIT, dictionaries.word_data, dictionaries.word_size, why);
    if (code != FileRead::read)
        return fail_dictionary(code, "TXTWRD.DAT", "Cannot read TXTWRD.DAT\r\n", failure);
    if (!index_words(dictionaries))
        return fail_dictionary(FileRead::no_memory, "TXTWRD.DAT", "", failure);
    return DictionariesResult::loaded;
}

DictionariesResult use_text_dictionaries(
    TextDictionaries& dictionaries, std::string_view token_file, std::string_view word_file)
{
    drop_images(dictionaries);
    if (token_file.size() > TOKEN_FILE_LIMIT || word_file.size() > WORD_FILE_LIMIT)
        return DictionariesResult::too_large;
    dictionaries.token_data.reset(new (std::nothrow) std::uint8_t[token_file.size()]);
    dictionaries.word_data.reset(new (std::nothrow) std::uint8_t[word_file.size()]);
    if (!dictionaries.token_data || !dictionaries.word_data)
        return DictionariesResult::no_memory;
    std::memcpy(dictionaries.token_data.get(), token_file.data(), token_file.size());
    dictionaries.token_size = token_file.size();
    std::memcpy(dictionaries.word_data.get(), word_file.data(), word_file.size());
    dictionaries.word_size = word_file.size();
    if (!reserve_token_index(dictionaries) || !index_words(dictionaries))
        return DictionariesResult::no_memory;
    return DictionariesResult::loaded;
}

void index_token_strings(const TextDictionaries& dictionaries)
{
    if (dictionaries.token_count != 0 || !dictionaries.token_starts)
        return;
    const std::size_t size = dictionaries.token_size;
    dictionaries.token_count = index_after_zeros(
        dictionaries.token_data.get(), size, dictionaries.token_starts.get(), 2, size + 2);
}

TableResult load_record_table(const char* file_name, std::uint16_t& record_count,
    std::uint16_t max_records, std::uint16_t record_size, std::uint8_t* table)
{
    record_count = 0;
    FileHandle file;
    const FileOpen opened = open_regular_file(find_dos_path(file_name), FileAccess::read, file);
    if (opened == FileOpen::interrupted)
        return TableResult::interrupted;
    if (opened != FileOpen::opened)
        return TableResult::cannot_open;
    const long long bytes = file_size(file.get());
    std::size_t records = 0;
    if (bytes > 0 && record_size > 0)
        records = static_cast<std::size_t>(bytes % 65536) / record_size;
    if (records > max_records || records >= 32768)
        records = max_records;
    record_count = static_cast<std::uint16_t>(records);
    const std::size_t size = records * record_size;
    const long long got = size == 0 ? 0 : read_up_to(file.get(), table, size);
    if (got == READ_INTERRUPTED)
        return TableResult::interrupted;
    if (got != static_cast<long long>(size))
        return TableResult::read_failed;
    return TableResult::read;
}

std::string expand_game_text(
    const TextDictionaries& dictionaries, std::int16_t text_number, TextBuffer& text)
{
    text.bytes[0] = '\0';
    if (text_number < 0 || text_number >= ACTION_RECORD_COUNT)
        return "";
    const std::int16_t token_number = read_i16le(
        &dictionaries.action_table[static_cast<std::size_t>(text_number) * ACTION_RECORD_SIZE]);
    if (token_number < 0)
        return "";
    index_token_strings(dictionaries);
    Expansion expansion { dictionaries, text };
    expand_token_string(expansion, static_cast<std::size_t>(token_number));
    return make_preview(text);
}
