#include "league_settings.h"
#include "run_program.h"

#include <gtest/gtest.h>

TEST(ReadLeagueSettings, TakesTheColoursFromBytes451And452)
{
    struct Case {
        std::size_t file_size; // 0: no file
        int want_text;
        int want_background;
    };
    const Case cases[] = {
        { 0, 7, 0 },
        { 457, 14, 1 },
        { 600, 14, 1 },
        { 452, 14, 0 },
        { 451, 0, 0 },
        { 10, 0, 0 },
    };
    for (const Case& c : cases) {
        ScratchDirectory directory;
        std::string bytes(c.file_size, '\x55');
        if (c.file_size > 451)
            bytes[451] = 14;
        if (c.file_size > 452)
            bytes[452] = 1;
        if (c.file_size > 0)
            write_file(directory / "LEAGUE.DAT", bytes);
        const LeagueSettings settings = read_league_settings((directory / "LEAGUE.DAT").string());
        EXPECT_EQ(settings.text_color, c.want_text) << c.file_size;
        EXPECT_EQ(settings.background_color, c.want_background) << c.file_size;
    }
}
