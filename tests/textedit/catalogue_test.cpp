/*
 * Pins the slot layout of the text item catalogue and the lookup from a text's number back to its
 * slot.
 */
#include "catalogue.h"

#include <gtest/gtest.h>

TEST(TextItemCatalogue, HoldsTwentyGoalsEighteenHitsAndTwelveFightsInSlotOrder)
{
    // Counts and last slots together prove that each group is one unbroken range: 20 goals ending
    // at slot 19 must fill 0 to 19, so hits fill 20 to 37 and fights 38 to 49.
    int last_slot_of_group[4] = { -1, -1, -1, -1 };
    int count[4] = {};
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const int group = text_item(slot).group;
        // Asserted, because the group is an index below.
        ASSERT_GE(group, 1);
        ASSERT_LE(group, 3);
        ++count[group];
        last_slot_of_group[group] = slot;
    }
    EXPECT_EQ(count[GOALS_GROUP], 20);
    EXPECT_EQ(count[HITS_GROUP], 18);
    EXPECT_EQ(count[FIGHTS_GROUP], 12);
    EXPECT_EQ(last_slot_of_group[GOALS_GROUP], 19);
    EXPECT_EQ(last_slot_of_group[HITS_GROUP], 37);
    EXPECT_EQ(last_slot_of_group[FIGHTS_GROUP], 49);
    EXPECT_EQ(text_item(10).number, 964);
    EXPECT_STREQ(text_item(10).label, "2nd line goal - power play clutch");
    EXPECT_EQ(text_item(49).number, 1014);
    EXPECT_STREQ(text_item(49).label, "draw line 2");
}

// 964 stands in slot 6 and again in slot 10; the lookup gives the first.
TEST(FindTextItem, GivesTheFirstSlotOfANumberOrNone)
{
    struct Case {
        std::int16_t number;
        int want;
    };
    const Case cases[] = {
        { 86, 0 },
        { 964, 6 },
        { 66, 33 },
        { 1014, 49 },
        { 0, NO_TEXT_ITEM },
        { -86, NO_TEXT_ITEM },
        { 1200, NO_TEXT_ITEM },
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_text_item(c.number), c.want) << c.number;
}
