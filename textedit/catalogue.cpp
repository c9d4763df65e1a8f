// The catalogue table. 964 stands twice on purpose: the game prints the same text as a power play
// goal and as a power play clutch goal, and only the first entry is ever reached by number.
#include "catalogue.h"

#include <cassert>

namespace {

// A row's position is its slot, and the store keeps its texts by slot, so moving or inserting a
// row would attach stored texts to other items. The chooser lists a group in this order, which is
// not sorted by number: 964 comes before 963. A row too many does not compile, but a missing one
// leaves a zeroed row at the end, with number 0, a null label and group 0.
constexpr TextItem TEXT_ITEMS[TEXT_ITEM_COUNT] = {
    { 86, "1st line of goal scoring", GOALS_GROUP },
    { 112, "1st line of goal scoring", GOALS_GROUP },
    { 518, "1st line of goal scoring", GOALS_GROUP },
    { 931, "1st line of goal scoring", GOALS_GROUP },
    { 961, "2nd line - power play", GOALS_GROUP },
    { 962, "2nd line - power play", GOALS_GROUP },
    { 964, "2nd line - power play", GOALS_GROUP },
    { 963, "2nd line goal - short handed", GOALS_GROUP },
    { 519, "2nd line goal - point shot", GOALS_GROUP },
    { 943, "2nd line goal - clutch", GOALS_GROUP },
    { 964, "2nd line goal - power play clutch", GOALS_GROUP },
    { 965, "2nd line goal - short handed clutch", GOALS_GROUP },
    { 966, "2nd line goal - home team clutch", GOALS_GROUP },
    { 967, "2nd line goal - vis. team clutch", GOALS_GROUP },
    { 87, "Other goals", GOALS_GROUP },
    { 88, "Other goals", GOALS_GROUP },
    { 89, "Other goals", GOALS_GROUP },
    { 340, "Other goals", GOALS_GROUP },
    { 932, "Other goals", GOALS_GROUP },
    { 942, "Other goals", GOALS_GROUP },
    { 124, "hit", HITS_GROUP },
    { 662, "hit", HITS_GROUP },
    { 663, "hit", HITS_GROUP },
    { 664, "hit", HITS_GROUP },
    { 665, "hit", HITS_GROUP },
    { 667, "hit", HITS_GROUP },
    { 1017, "hit", HITS_GROUP },
    { 1029, "hit", HITS_GROUP },
    { 1030, "hit", HITS_GROUP },
    { 1031, "hit", HITS_GROUP },
    { 924, "hit with play stopped", HITS_GROUP },
    { 925, "hit with play stopped", HITS_GROUP },
    { 1032, "hit with play stopped", HITS_GROUP },
    { 66, "hit with possible injury", HITS_GROUP },
    { 1021, "hit with possible penalty", HITS_GROUP },
    { 1025, "hit with possible penalty", HITS_GROUP },
    { 126, "hit recovery", HITS_GROUP },
    { 1018, "hit recovery", HITS_GROUP },
    { 997, "pwp wins fight line 1", FIGHTS_GROUP },
    { 1012, "pwp wins fight line 1", FIGHTS_GROUP },
    { 912, "pwp wins fight line 2", FIGHTS_GROUP },
    { 1011, "pwp wins fight line 2", FIGHTS_GROUP },
    { 566, "pwp-1 wins fight line 1", FIGHTS_GROUP },
    { 998, "pwp-1 wins fight line 1", FIGHTS_GROUP },
    { 913, "pwp-1 wins fight line 2", FIGHTS_GROUP },
    { 1010, "pwp-1 wins fight line 2", FIGHTS_GROUP },
    { 275, "draw line 1", FIGHTS_GROUP },
    { 1013, "draw line 1", FIGHTS_GROUP },
    { 910, "draw line 2", FIGHTS_GROUP },
    { 1014, "draw line 2", FIGHTS_GROUP },
};

}

// The reference points into the constant table, so it stays valid for the whole run.
const TextItem& text_item(int slot)
{
    // With NDEBUG defined this check is gone, so callers must keep to the range themselves and
    // test a result of find_text_item for NO_TEXT_ITEM, which is -1, before passing it on.
    assert(slot >= 0 && slot < TEXT_ITEM_COUNT);
    return TEXT_ITEMS[slot];
}

// Scans from slot 0 because the numbers are unsorted, which rules out a binary search. 964 stands
// in slots 6 and 10, and the scan stops at 6.
int find_text_item(std::int16_t number)
{
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        if (TEXT_ITEMS[slot].number == number)
            return slot;
    // Callers must handle this before using the result as an index; ExtraTextStore::encode returns
    // a null pointer for it.
    return NO_TEXT_ITEM;
}
