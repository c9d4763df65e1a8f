// The user's own texts for the catalogue items, one per catalogue slot, and their file
// XTRATEXT.DAT. An empty slot stands for the game's own text; an empty text is a text like any
// other.
#pragma once

#include "catalogue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Results of load.
constexpr std::int16_t LOAD_DONE = 0;
constexpr std::int16_t LOAD_CANNOT_OPEN = 1; // also a read error part way
constexpr std::int16_t LOAD_NO_MEMORY = 2;
constexpr std::int16_t LOAD_UNKNOWN_NUMBER = 3;

// Results of save.
constexpr std::int16_t SAVE_DONE = 0;
constexpr std::int16_t SAVE_FAILED = 1;

class ExtraTextStore {
public:
    // All slots empty. file_name is not copied; the file is looked up as DOS would, without regard
    // to case, when it is loaded or saved.
    explicit ExtraTextStore(const char* file_name);
    ~ExtraTextStore();
    ExtraTextStore(const ExtraTextStore&) = delete;
    ExtraTextStore& operator=(const ExtraTextStore&) = delete;

    // Adds the texts of the file to the slots; keeps what was read before any failure.
    std::int16_t load();
    // Writes every slot that holds a text, in slot order, to a new file that then replaces the old
    // one; on failure the old file is left as it was.
    std::int16_t save();

    // The item chooser of a menu group (the low 8 bits count); returns when the user answers 0.
    void choose(std::int16_t group);
    // What the chooser shows for a slot: its text, or the preview of the game's own text.
    const char* shown_text(std::int16_t slot);
    // The line editor on the item of a text number; stores the text on Escape.
    void edit(std::int16_t text_number);
    // The game's token form of the text of a text number, in text_work_buffer, or nullptr when the
    // number is no catalogue item or its slot is empty.
    const char* encode(std::int16_t text_number);

    // The slot's text, or nullptr for an empty slot.
    const char* text(int slot) const;
    // Replaces the slot's text. When no memory is left the slot ends empty and false is returned.
    bool put_text(int slot, std::string_view new_text);

private:
    const char* file_name;
    std::string found_path; // the file that load read, and that save replaces
    std::unique_ptr<char[]> texts[TEXT_ITEM_COUNT];

    const std::string& file_path();
};
