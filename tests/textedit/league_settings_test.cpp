/*
 * Reads back a LEAGUE.DAT of several sizes, or none at all, and checks that the text colour comes
 * from offset 451 and the background from offset 452.
 */
#include "league_settings.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ReadLeagueSettings, TakesTheColoursFromBytes451And452)
{
    struct Case {
        long file_size; // -1: no file
        int want_text;
        int want_background;
    };
    // A colour byte that the file does not reach keeps its default.
    const Case cases[] = {
        { -1, 7, 0 },
        { 457, 14, 1 },
        { 600, 14, 1 },
        { 452, 14, 0 },
        { 451, 7, 0 },
        { 10, 7, 0 },
        { 0, 7, 0 },
    };
    for (const Case& c : cases) {
        ScratchDirectory directory;
        // The filler is 85, a value that no case expects, so a read at a wrong offset shows.
        std::string bytes(static_cast<std::size_t>(std::max(c.file_size, 0L)), '\x55');
        // A file of 452 bytes ends with offset 451: it gives text colour 14 and leaves the
        // background 0.
        if (c.file_size > 451)
            bytes[451] = 14;
        if (c.file_size > 452)
            bytes[452] = 1;
        if (c.file_size >= 0)
            write_file(directory / "LEAGUE.DAT", bytes);
        const LeagueSettings settings = read_league_settings((directory / "LEAGUE.DAT").string());
        EXPECT_EQ(settings.text_color, c.want_text) << c.file_size;
        EXPECT_EQ(settings.background_color, c.want_background) << c.file_size;
    }
}
