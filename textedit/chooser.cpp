// The item chooser: the list of one menu group with the texts the game would print now, and the
// question for the text number to edit.
#include "console.h"
#include "dictionaries.h"
#include "extra_text_store.h"
#include "league_settings.h"
#include "screen_helpers.h"

#include <cstring>

namespace {

bool group_has_items(std::uint8_t group)
{
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        if (text_item(slot).group == group)
            return true;
    return false;
}

}

const char* ExtraTextStore::shown_text(std::int16_t slot)
{
    if (slot < 0 || slot >= TEXT_ITEM_COUNT)
        return "<invalid>";
    if (texts[slot])
        return texts[slot].get();
    return expand_game_text(text_item(slot).number);
}

void ExtraTextStore::choose(std::int16_t group)
{
    const auto chosen = static_cast<std::uint8_t>(group);
    if (!group_has_items(chosen))
        return;
    for (;;) {
        clear_screen_in_colours(league_settings().text_color, league_settings().background_color);
        screen_printf("Choose which text you would like to change:\r\n\n");
        for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
            const TextItem& item = text_item(slot);
            if (item.group != chosen)
                continue;
            char field[PREVIEW_LENGTH + 1];
            std::strncpy(field, shown_text(static_cast<std::int16_t>(slot)), PREVIEW_LENGTH);
            field[PREVIEW_LENGTH] = '\0';
            screen_printf("%4d. %-40s %s\r\n", item.number, item.label, field);
        }
        char answer[5];
        prompt_line("\nEnter number, or 0 when done", answer, 4);
        const int number = parse_typed_number(answer);
        if (number == 0 || console_stopped())
            return;
        edit(static_cast<std::int16_t>(number));
        if (console_stopped())
            return;
    }
}
