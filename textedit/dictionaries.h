// The game's text dictionaries (TXTTOK.DAT, TXTWRD.DAT), its action table (ACTION.DAT) and the
// expansion of a game text into readable text.
//
// A token string is a run of byte codes: 0 ends it; 1 opens and closes a run of literal characters;
// 2 to PLACEHOLDER_COUNT + 1 name a placeholder of PLACEHOLDER_NAMES, written "<name>" in readable
// text; the codes above name words of TXTWRD.DAT.
#pragma once

#include "files.h"
#include "text_buffer.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

constexpr const char* PLACEHOLDER_NAMES[] = {
    "pwp",
    "pwp-1",
    "otc",
    "dtc",
    "htc",
    "vtc",
    "otn",
    "dtn",
    "htn",
    "vtn",
    "oc",
    "olw",
    "orw",
    "old",
    "ord",
    "og",
    "os",
    "dc",
    "dlw",
    "drw",
    "dld",
    "drd",
    "dg",
    "ds",
    "afo",
    "dfo",
    "hfo",
    "vfo",
    "hta",
    "shadower",
    "shadowee",
    "dpp",
    "dpt",
};
constexpr int PLACEHOLDER_COUNT = static_cast<int>(std::size(PLACEHOLDER_NAMES));
constexpr std::uint8_t LITERAL_RUN = 1;
constexpr std::uint8_t FIRST_PLACEHOLDER_CODE = 2;
constexpr std::uint8_t FIRST_WORD_CODE = FIRST_PLACEHOLDER_CODE + PLACEHOLDER_COUNT;
constexpr int WORD_COUNT_LIMIT = 254 - PLACEHOLDER_COUNT;

constexpr std::size_t TOKEN_FILE_LIMIT = 65535;
constexpr std::size_t WORD_FILE_LIMIT = 32767;

// The action table: record n belongs to text number n; its first word is the number of the text's
// token string, negative for no text.
constexpr int ACTION_RECORD_COUNT = 1200;
constexpr int ACTION_RECORD_SIZE = 8;

constexpr std::size_t PREVIEW_LENGTH = 30;

// The images of TXTTOK.DAT and TXTWRD.DAT with the offsets where their pieces start, and the
// action table that names the token string of each text number.
struct TextDictionaries {
    std::unique_ptr<std::uint8_t[]> token_data;
    std::size_t token_size = 0;
    std::unique_ptr<std::uint16_t[]> token_starts; // indexed by token-string number
    std::size_t token_count = 0; // entries of token_starts
    std::unique_ptr<std::uint8_t[]> word_data;
    std::size_t word_size = 0;
    std::unique_ptr<std::uint16_t[]> word_starts; // indexed by word number
    std::size_t word_count = 0; // words found, at most WORD_COUNT_LIMIT
    // Records that ACTION.DAT does not supply stay zero: their text is the first token string.
    std::uint8_t action_table[ACTION_RECORD_COUNT * ACTION_RECORD_SIZE] = {};
};

// Results of load_text_dictionaries and use_text_dictionaries.
enum class DictionariesResult {
    loaded = 0,
    failed = 1, // the message is written: the program cannot work
    too_large = 2,
    no_memory = 3,
    interrupted = 4, // a request to end came while a file was read: no message is written
};

// What stopped load_text_dictionaries: the file, the cause (DictionariesResult::failed for a file
// that could not be read, DictionariesResult::too_large or DictionariesResult::no_memory) and, for
// a file that could not be read, why.
struct DictionaryFailure {
    const char* file = nullptr;
    DictionariesResult cause = DictionariesResult::loaded;
    FileFailure failure;
};

// Loads TXTTOK.DAT and TXTWRD.DAT of the current directory: DictionariesResult::loaded, or
// DictionariesResult::failed after the message on the screen, with what stopped it in `failure`.
[[nodiscard]] DictionariesResult load_text_dictionaries(
    TextDictionaries& dictionaries, DictionaryFailure* failure = nullptr);

// Takes file images of TXTTOK.DAT and TXTWRD.DAT as the dictionaries, replacing any loaded before;
// the action table stays as it is.
[[nodiscard]] DictionariesResult use_text_dictionaries(
    TextDictionaries& dictionaries, std::string_view token_file, std::string_view word_file);

// Results of load_record_table.
enum class TableResult {
    read = 0,
    cannot_open = 1, // the table is not touched
    read_failed = 2, // fewer bytes came than the whole records promised
    interrupted = 3, // a request to end came while the file was read
};

// Reads whole records of `record_size` bytes from the start of the file, at most `max_records`,
// into `table`, which must hold max_records records; sets record_count to the number of records
// the file holds within that limit (0 when the file does not open).
TableResult load_record_table(const char* file_name, std::uint16_t& record_count,
    std::uint16_t max_records, std::uint16_t record_size, std::uint8_t* table);

// Expands the game's text of a text number into `text` and returns its preview: the first 30
// characters with every byte below 32 or above 127 shown as a blank. A number outside the action
// table gives an empty text.
std::string expand_game_text(
    const TextDictionaries& dictionaries, std::int16_t text_number, TextBuffer& text);
