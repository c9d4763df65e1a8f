// The item chooser: the list of one menu group with the texts the game would print now, and the
// question for the text number to edit.
#include "chooser.h"

#include "console.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "league_settings.h"
#include "line_editor.h"
#include "screen_helpers.h"

#include <string>

namespace {

// Lets choose_text leave before it clears the screen for a group that would give an empty list.
bool group_has_items(std::uint8_t group)
{
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        if (text_item(slot).group == group)
            return true;
    return false;
}

void draw_chooser(
    const ExtraTextStore& store, const TextDictionaries& dictionaries, std::uint8_t group)
{
    clear_screen_in_colours(league_settings().text_color, league_settings().background_color);
    screen_printf("Choose which text you would like to change:\r\n\n");
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const TextItem& item = text_item(slot);
        if (item.group != group)
            continue;
        // The store is asked by slot, not by game number, so each of the two rows numbered 964 is
        // looked up on its own.
        const std::string field = store.shown_text(dictionaries, static_cast<std::int16_t>(slot))
                                      .substr(0, PREVIEW_LENGTH);
        screen_printf("%4d. %-40s %s\r\n", item.number, item.label, field.c_str());
    }
}

}

// Only the low 8 bits of the group count: 258 becomes 2, the hits.
void choose_text(ExtraTextStore& store, const TextDictionaries& dictionaries, std::int16_t group)
{
    const auto chosen = static_cast<std::uint8_t>(group);
    if (!group_has_items(chosen))
        return;
    for (;;) {
        // Drawn anew on every round, so the list reflects what the last edit left in the store.
        draw_chooser(store, dictionaries, chosen);
        // Four digits, enough for 1032, and the terminating zero.
        char answer[5];
        prompt_line("\nEnter number, or 0 when done", answer, 4);
        const int number = parse_typed_number(answer);
        if (number == 0 || console_stopped())
            return;
        // Four digits give at most 9999, so the cast to 16 bits loses nothing.
        edit_text(store, dictionaries, static_cast<std::int16_t>(number));
        // The console may also stop during the edit; without this second test the list would be
        // drawn and the question asked once more.
        if (console_stopped())
            return;
    }
}
