// The reports' HTML pages as a league would publish them: each parses without an error in a strict
// HTML5 parser (python3-html5lib), and a headless browser (chromium) loads it from a file with its
// tables in the DOM and draws it at 360 by 640 pixels, not blank and no wider than the screen.
// ./test installs both tools; without them these tests fail and say so.
#include "game_records.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string GAMEHONOURS = std::string(PROGRAM_DIR) + "/gamehonours";
const std::string PAGE_CHECK = std::string(SOURCE_DIR) + "/tests/gamehonours/page_check.py";
// Debian's own Python, which python3-html5lib is installed for.
const std::string PYTHON = "/usr/bin/python3";

// A script added to a copy of the page: it paints the 8 by 8 pixels at the top left in a colour
// that tells the page's width, as red * 256 + green, with blue 99 to show that it ran. The
// browser lays the page out wider first and narrows it to the window's size for the screenshot,
// so the width is taken again on every resize.
constexpr const char* WIDTH_PROBE
    = "<div id=\"probe\" style=\"position:fixed;left:0;top:0;width:8px;height:8px\"></div>"
      "<script>function probe() {"
      " const width = document.documentElement.scrollWidth;"
      " document.getElementById('probe').style.background"
      " = 'rgb(' + (width >> 8) + ',' + (width & 255) + ',99)'; }"
      " probe(); addEventListener('resize', probe);</script>";

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The first star's name and the description hold every character that markup gives a meaning.
Bytes game_with_markup()
{
    Bytes record = plain_game("Cup <final> & 'more'");
    put_text(record, slot_at(3) + NAME_1_AT, "S.<i>O'N&\"</i>");
    put_byte(record, slot_at(3) + GLS_AT, 2);
    put_byte(record, slot_at(23) + GLS_AT, 1);
    put_i16(record, slot_at(20) + GA_AT, 2);
    put_i16(record, slot_at(20) + MIN_AT, 60);
    return record;
}

const std::string MARKUP_NAME_IN_DOM = "&lt;i&gt;O'N&amp;\"&lt;/i&gt;, Sam";

class ReportPages : public testing::Test {
protected:
    ScratchDirectory folder;

    void SetUp() override
    {
        write_file(folder / "G.DAT", file_of({ game_with_markup(), plain_game("Second game") }));
        const ProgramRun python
            = run_program(PYTHON, folder.path(), "", { "-c", "import html5lib" });
        ASSERT_EQ(python.exit_status, 0)
            << "Debian's python3-html5lib is not installed (./test installs it): " << python.error;
        const ProgramRun browser
            = run_program("/bin/sh", folder.path(), "", { "-c", "command -v chromium" });
        ASSERT_EQ(browser.exit_status, 0)
            << "Debian's chromium is not installed (./test installs it)";
    }

    // Runs the headless browser on the page, as root too, with a profile of its own and a time
    // limit.
    ProgramRun browse(const std::string& page, const std::string& what)
    {
        return run_program("/usr/bin/timeout", folder.path(), "",
            { "--kill-after=5", "50", "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                "--disable-dev-shm-usage", "--no-first-run",
                "--user-data-dir=" + (folder / "profile").string(), "--window-size=360,640",
                "--hide-scrollbars", what, "file://" + (folder / page).string() });
    }
};

struct Page {
    std::vector<std::string> arguments;
    std::size_t tables;
    std::size_t rows; // headings too
    std::size_t bars;
};

} // namespace

TEST_F(ReportPages, ParseStrictlyAndShowTheirTablesInABrowserAt360Pixels)
{
    // Stars: two games of three. Ratings: the goalies' table and the skaters', and the game's
    // stars charted; of every game, those of each game. The season: the skaters' table and the
    // goalies', and a bar for each player with star points (one is a star of both games). The
    // list: its two games, and no chart.
    const Page pages[] = {
        { { "--stars", "G.DAT" }, 1, 1 + 6, 6 },
        { { "--ratings", "G.DAT", "1" }, 2, 1 + 4 + 1 + 36, 3 },
        { { "--ratings", "G.DAT" }, 4, 2 * (1 + 4 + 1 + 36), 6 },
        { { "--season", "G.DAT" }, 2, 1 + 37 + 1 + 4, 5 },
        { { "--list", "G.DAT" }, 1, 1 + 2, 0 },
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.arguments[0]);
        std::vector<std::string> arguments = page.arguments;
        arguments.insert(arguments.end(), { "--format", "html" });
        const ProgramRun report = run_program(GAMEHONOURS, folder.path(), "", arguments);
        ASSERT_EQ(report.exit_status, 0);
        EXPECT_EQ(report.error, "");
        write_file(folder / "page.html", report.screen);

        const ProgramRun parsed
            = run_program(PYTHON, folder.path(), "", { PAGE_CHECK, "parse", "page.html" });
        EXPECT_EQ(parsed.exit_status, 0) << parsed.error;

        const ProgramRun dom = browse("page.html", "--dump-dom");
        ASSERT_EQ(dom.exit_status, 0) << dom.error;
        EXPECT_EQ(count_of(dom.screen, "<table>"), page.tables);
        EXPECT_EQ(count_of(dom.screen, "<tr>"), page.rows);
        EXPECT_EQ(count_of(dom.screen, "<rect "), page.bars);
        EXPECT_EQ(count_of(dom.screen, "<i>"), 0u) << dom.screen;
        EXPECT_EQ(count_of(dom.screen, "<script"), 0u);
        if (page.arguments[0] == "--list") {
            EXPECT_NE(dom.screen.find("Cup &lt;final&gt; &amp; 'more'"), std::string::npos);
        } else {
            // In the table and the chart.
            EXPECT_EQ(count_of(dom.screen, MARKUP_NAME_IN_DOM), 2u) << dom.screen;
        }

        std::string probed = report.screen;
        probed.insert(probed.rfind("</body>"), WIDTH_PROBE);
        write_file(folder / "probed.html", probed);
        const ProgramRun shot
            = browse("probed.html", "--screenshot=" + (folder / "shot.png").string());
        ASSERT_EQ(shot.exit_status, 0) << shot.error;
        const ProgramRun pixels
            = run_program(PYTHON, folder.path(), "", { PAGE_CHECK, "png", "shot.png" });
        ASSERT_EQ(pixels.exit_status, 0) << pixels.error;
        std::istringstream read(pixels.screen);
        int width = 0, height = 0, inked = 0, red = 0, green = 0, blue = 0;
        read >> width >> height >> inked >> red >> green >> blue;
        EXPECT_EQ(width, 360);
        EXPECT_EQ(height, 640);
        EXPECT_GE(inked, 20) << "per thousand pixels unlike the background";
        EXPECT_EQ(blue, 99) << "the width probe did not run";
        EXPECT_EQ(red * 256 + green, 360) << "the page's width in pixels";
    }
}
