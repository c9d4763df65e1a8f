// The fixed catalogue of the 50 game texts that the editor lets the user replace. The slot of an
// entry is also the index of its text in the extra-text store.
#pragma once

#include <cstdint>

constexpr int TEXT_ITEM_COUNT = 50;
constexpr int NO_TEXT_ITEM = -1;

constexpr std::uint8_t GOALS_GROUP = 1;
constexpr std::uint8_t HITS_GROUP = 2;
constexpr std::uint8_t FIGHTS_GROUP = 3;

struct TextItem {
    std::int16_t number; // the game's text number, 66 to 1032
    const char* label;
    std::uint8_t group; // the main-menu key minus '0'
};

// Slot 0 to 49 of the catalogue.
const TextItem& text_item(int slot);

// The first slot, counting from 0, whose entry carries the number, or NO_TEXT_ITEM.
int find_text_item(std::int16_t number);
