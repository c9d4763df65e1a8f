// The item chooser: the list of one menu group and the question for the text number to edit.
#pragma once

#include <cstdint>

class ExtraTextStore;
struct TextDictionaries;

// Lists the items of a menu group (the low 8 bits count) with the texts the game would print now
// and opens the line editor on each number typed; returns when the user answers 0, at once for a
// group without items.
void choose_text(ExtraTextStore& store, const TextDictionaries& dictionaries, std::int16_t group);
