// The reports of gamehonours from the command line: games, stars and ratings in each format, read
// back as a script would read them, and the exit statuses of what goes wrong.
#include "game_records.h"
#include "run_program.h"

#include "players.h"
#include "star_rating.h"

#include <csv.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string GAMEHONOURS = std::string(PROGRAM_DIR) + "/gamehonours";

using Table = std::vector<std::vector<std::string>>;

// Carries the state of one parse through libcsv's void pointer: take_field adds to row, and
// take_row moves the finished row into rows. Fields of a row that is not yet ended are therefore
// not in rows.
struct CsvReading {
    Table rows;
    std::vector<std::string> row;
};

// libcsv gives a field as a pointer and a length, so the string is built from both and does not
// depend on a terminating zero. An empty field arrives with length 0 and still counts as a cell,
// which keeps the column numbers right.
void take_field(void* text, std::size_t length, void* data)
{
    static_cast<CsvReading*>(data)->row.emplace_back(static_cast<const char*>(text), length);
}

// The ignored argument is the character that ended the row.
void take_row(int, void* data)
{
    auto* reading = static_cast<CsvReading*>(data);
    reading->rows.push_back(std::move(reading->row));
    // A moved-from vector is valid but its contents are unspecified; clearing it makes sure that
    // the next row starts empty.
    reading->row.clear();
}

// Reads CSV strictly, as RFC 4180 has it.
Table parse_csv(const std::string& text)
{
    // The callbacks fill reading while libcsv walks the text. With CSV_STRICT a misplaced quote
    // stops the parser, so csv_parse returns fewer bytes than it was given and the check fails.
    // The checks do not end the test: the rows read up to then are still returned, so callers
    // assert the table's size before they index it closely.
    CsvReading reading;
    csv_parser parser;
    EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI), 0);
    EXPECT_EQ(
        csv_parse(&parser, text.data(), text.size(), take_field, take_row, &reading), text.size());
    // csv_fini also hands over a last row that has no line end, so it needs the same callbacks and
    // must run before the rows are returned. With CSV_STRICT_FINI it reports a quoted field that
    // is still open at the end of the text.
    EXPECT_EQ(csv_fini(&parser, take_field, take_row, &reading), 0);
    csv_free(&parser);
    return reading.rows;
}

// Splits at line feeds and drops them. A line feed at the very end adds no empty entry, while a
// blank line between two tables gives one "", which the line counts of the text reports include.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Reads the text straight to the nearest float, so that a rating can be compared with == against
// the one the rating code computed. The whole text has to be a number: "13.8x" stops before its
// end and fails the check.
float float_of(const std::string& text)
{
    float value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

// ASH won (its first goalie has W = 1) and nobody has a figure but these: skater 2 of ASH scored
// twice, skater 4 of ASH has an assist, skater 20 of BRK a goal and an assist, and BRK's first
// goalie let in 2 in 60 minutes and lost. Skater 2's name holds a code page 437 letter and a
// control code, the description another control code.
Bytes rated_game()
{
    // Slots 0 and 1 are ASH's goalies and 2 to 19 its skaters; 20 and 21 are BRK's goalies and 22
    // to 39 its skaters. So skater 2 is in slot 3, skater 4 in slot 5 and skater 20 in slot 23.
    Bytes record = plain_game("Cup \x01 final");
    // A hex escape in a literal takes every hex digit that follows it. Here the t ends \x82; a
    // letter from a to f in its place would become part of the escape and change the byte.
    put_text(record, slot_at(3) + NAME_1_AT, "S.Sk\x82ter\x07");
    put_byte(record, slot_at(3) + GLS_AT, 2);
    put_byte(record, slot_at(5) + AST_AT, 1);
    put_byte(record, slot_at(23) + GLS_AT, 1);
    put_byte(record, slot_at(23) + AST_AT, 1);
    put_i16(record, slot_at(20) + GA_AT, 2);
    put_i16(record, slot_at(20) + MIN_AT, 60);
    put_byte(record, slot_at(20) + L_AT, 1);
    return record;
}

// The ratings worked out by hand: 2 x 5.96 x 1.16, 5.96 + 3.51, 3.51 x 1.16, and for BRK's goalie
// (-2 + (3.2 - 2) x 6.4 - 25.9512) x 1.189.
constexpr double SKATER_2_RATING = 13.8272;
// BRK lost this game, so its skater does not get the factor 1.16 that the two ASH skaters get. In
// the second game of invented_season BRK wins and the factor goes to BRK's players instead.
constexpr double SKATER_20_RATING = 9.47;
constexpr double SKATER_4_RATING = 4.0716;
// Worked through: 1.2 x 6.4 = 7.68, then -2 + 7.68 - 25.9512 = -20.2712, and times 1.189 that is
// -24.1024568. A goalie who played can thus rate far below the 0 of a player without figures.
constexpr double GOALIE_3_RATING = -24.1024568;

// The name that rated_game stores in slot 3, as the reports have to print it in UTF-8: byte 82 hex
// of code page 437 is é, and the control code 7 appears as the bullet that the code page shows for
// it.
const std::string SKATER_2_NAME = "Skéter•, Sam";

// The ratings as the star screen has them.
GamePlayers rated_players(const Bytes& bytes)
{
    // Runs the rating code directly, as a reference for what the program prints. The bytes must be
    // one game and no longer than the record's array, since std::copy checks no bound.
    // read_players has to come before rate_players, which fills in the ratings in place. Skater
    // number n is at skaters[n - 1], and BRK's first goalie is goalies[2].
    SavedGameRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    GamePlayers players = read_players(record, false);
    rate_players(players);
    return players;
}

// GoogleTest makes a new fixture object for each test, so every test has its own folder and its
// own GAMEFILE.DAT, and may rename, overwrite or add files without touching another test.
class Reports : public testing::Test {
protected:
    ScratchDirectory folder;
    // Runs the program on the scratch folder, which is why the tests can name their files by
    // relative paths such as GAMEFILE.DAT.
    ProgramRun run(const std::vector<std::string>& arguments)
    {
        return run_program(GAMEHONOURS, folder.path(), "", arguments);
    }
    void SetUp() override
    {
        // Game 1 has the figures worked out above; game 2 is a plain game in which no skater has
        // any. Tests that need a game number out of range use 0 or 3.
        write_file(folder / "GAMEFILE.DAT", file_of({ rated_game(), plain_game("Second game") }));
    }
};

} // namespace

TEST_F(Reports, ListsEveryGameInEachFormat)
{
    ProgramRun result = run({ "--list", "GAMEFILE.DAT" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error, "");
    // The whole screen is compared, spacing included. Each text column is as wide as its widest
    // cell plus two spaces: "Brookvale Rams" has 14 characters, so HOME starts 16 after VISITORS.
    // The smiley is the code page's picture of the control code 1 in the description.
    EXPECT_EQ(result.screen,
        "GAME  VISITORS        HOME           DESCRIPTION\n"
        "   1  Brookvale Rams  Ashford Foxes  Cup ☺ final\n"
        "   2  Brookvale Rams  Ashford Foxes  Second game\n");

    result = run({ "--list", "GAMEFILE.DAT", "--format", "csv" });
    EXPECT_EQ(result.exit_status, 0);
    const Table table = { { "game", "visitors", "home", "description" },
        { "1", "Brookvale Rams", "Ashford Foxes", "Cup ☺ final" },
        { "2", "Brookvale Rams", "Ashford Foxes", "Second game" } };
    EXPECT_EQ(parse_csv(result.screen), table);

    // The format is joined to its option by an equals sign here and given as a separate argument
    // above; both spellings have to work.
    result = run({ "--list", "GAMEFILE.DAT", "--format=json" });
    EXPECT_EQ(result.exit_status, 0);
    const nlohmann::json games = nlohmann::json::parse(result.screen);
    ASSERT_EQ(games.size(), 2u);
    // A braced list of pairs that each begin with a string becomes a JSON object, and objects
    // compare equal whatever the order of their keys. The game must be the number 1: the string
    // "1" would not be equal to it.
    EXPECT_EQ(games[0],
        nlohmann::json({ { "game", 1 }, { "visitors", "Brookvale Rams" },
            { "home", "Ashford Foxes" }, { "description", "Cup ☺ final" } }));
    EXPECT_EQ(games[1]["description"], "Second game");
}

TEST_F(Reports, WritesNoControlByteAndOnlyWholeUtf8)
{
    // Four formats times five reports make twenty runs on a file that holds control codes and
    // letters beyond ASCII in both a name and a description.
    for (const char* format : { "text", "csv", "json", "html" }) {
        for (const std::vector<std::string>& report :
            { std::vector<std::string> { "--list", "GAMEFILE.DAT" }, { "--stars", "GAMEFILE.DAT" },
                { "--ratings", "GAMEFILE.DAT", "1" }, { "--ratings", "GAMEFILE.DAT" },
                { "--season", "GAMEFILE.DAT" } }) {
            std::vector<std::string> arguments = report;
            arguments.insert(arguments.end(), { "--format", format });
            const ProgramRun result = run(arguments);
            // The inner brackets make a std::string first; without them the expression would add
            // two char pointers, which does not compile.
            SCOPED_TRACE(format + (" " + report[0]));
            EXPECT_EQ(result.exit_status, 0);
            for (const char byte : result.screen) {
                // Where char is signed, the bytes of é or of the smiley are negative and would
                // fail the test for 32 and above, so they are compared as unsigned. The failure
                // message shows the code as an int, since a control code printed as a character
                // could not be read.
                const auto code = static_cast<unsigned char>(byte);
                EXPECT_TRUE(code >= 32 || code == '\n' || code == '\r') << int { code };
            }
            // The library refuses a string that is no UTF-8.
            EXPECT_NO_THROW((void)nlohmann::json(result.screen).dump());
            if (std::string(format) == "csv") {
                EXPECT_TRUE(result.screen.ends_with("\r\n"));
                // The first line feed must be the second half of the first CR LF. Were there no
                // line end at all, the left side would be npos and the right side npos + 1, which
                // wraps to 0, so that case fails too.
                EXPECT_EQ(result.screen.find('\n'), result.screen.find("\r\n") + 1);
            }
        }
    }
}

TEST_F(Reports, NamesTheStarsOfEveryGameWithRatingsThatReadBackExactly)
{
    const GamePlayers players = rated_players(rated_game());
    const ProgramRun result = run({ "--stars", "GAMEFILE.DAT", "--format", "json" });
    EXPECT_EQ(result.exit_status, 0);
    const nlohmann::json stars = nlohmann::json::parse(result.screen);
    ASSERT_EQ(stars.size(), 6u);
    // Holds two expectations for one rating: the float from the rating code, which must match
    // exactly, and the value by hand, which shows that the rating code itself is right.
    struct Want {
        const char* team;
        std::string name;
        float rating;
        double by_hand;
    };
    // Both teams compete for the same three places and the order is by rating alone: 13.8272 for
    // ASH, 9.47 for BRK, 4.0716 for ASH again.
    const Want wants[] = {
        { "ASH", SKATER_2_NAME, players.skaters[1].rating, SKATER_2_RATING },
        { "BRK", "Skater20, Sam", players.skaters[19].rating, SKATER_20_RATING },
        { "ASH", "Skater4, Sam", players.skaters[3].rating, SKATER_4_RATING },
    };
    for (std::size_t place = 0; place < 3; ++place) {
        const nlohmann::json& star = stars[place];
        EXPECT_EQ(star["game"], 1);
        EXPECT_EQ(star["place"], place + 1);
        EXPECT_EQ(star["name"], wants[place].name);
        EXPECT_EQ(star["team"], wants[place].team);
        // The printed number is read as a double and narrowed to float. It matches only if the
        // program wrote enough digits to identify the float, so output rounded to a few decimals
        // would fail here even though the check against the value by hand could pass.
        EXPECT_EQ(static_cast<float>(star["rating"].get<double>()), wants[place].rating);
        EXPECT_NEAR(star["rating"].get<double>(), wants[place].by_hand, 1e-5);
    }
    // Game 2: nobody has a figure, so the first three skaters keep their places.
    EXPECT_EQ(stars[3]["game"], 2);
    // With three stars to a game, entries 0 to 2 belong to game 1 and 3 to 5 to game 2.
    EXPECT_EQ(stars[3]["name"], "Skater1, Sam");
    EXPECT_EQ(stars[5]["name"], "Skater3, Sam");
    EXPECT_EQ(stars[5]["rating"], 0);
}

TEST_F(Reports, NamesTheStarsOfTheGamesNamedInTheirOrder)
{
    const GamePlayers players = rated_players(rated_game());
    // The games are named in reverse, so rows 1 to 3 are the stars of game 2 and rows 4 to 6 those
    // of game 1, after the heading in row 0.
    ProgramRun result = run({ "--stars", "GAMEFILE.DAT", "2", "1", "--format", "csv" });
    EXPECT_EQ(result.exit_status, 0);
    const Table table = parse_csv(result.screen);
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[0], (std::vector<std::string> { "game", "place", "name", "team", "rating" }));
    EXPECT_EQ(table[1][0], "2");
    // The rating cell is compared with itself here, only to complete the row; the check after this
    // one tests its value.
    EXPECT_EQ(table[4], (std::vector<std::string> { "1", "1", SKATER_2_NAME, "ASH", table[4][4] }));
    EXPECT_EQ(float_of(table[4][4]), players.skaters[1].rating);

    result = run({ "--stars", "GAMEFILE.DAT", "1" });
    EXPECT_EQ(result.exit_status, 0);
    const std::vector<std::string> lines = lines_of(result.screen);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " GAME  PLACE  NAME" + std::string(30, ' ') + "  TEAM     RATING");
    // The name holds é and the bullet, which take two and three bytes in UTF-8, so byte positions
    // after it are not column positions. For that reason the line is checked from its start and
    // from its end and not at fixed offsets.
    EXPECT_TRUE(lines[1].starts_with("    1      1  " + SKATER_2_NAME + "    ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("  ASH     13.8272")) << lines[1];
}

TEST_F(Reports, RatesEveryPlayerOfTheGameWithTheFiguresTheRatingTakes)
{
    const GamePlayers players = rated_players(rated_game());
    ProgramRun result = run({ "--ratings", "GAMEFILE.DAT", "1", "--format", "json" });
    EXPECT_EQ(result.exit_status, 0);
    const nlohmann::json rated = nlohmann::json::parse(result.screen);
    // All four goalies come first and then the 36 skaters, whether they played or not.
    ASSERT_EQ(rated.size(), 40u);
    // The third goalie is BRK's first, from slot 20. The test data names goalies by slot and the
    // report numbers them among the goalies, so "Keeper20" has number 3.
    const nlohmann::json& goalie = rated[2];
    EXPECT_EQ(goalie["game"], 1);
    EXPECT_EQ(goalie["kind"], "goalie");
    EXPECT_EQ(goalie["number"], 3);
    EXPECT_EQ(goalie["name"], "Keeper20, Gil");
    EXPECT_EQ(goalie["team"], "BRK");
    EXPECT_EQ(goalie["GA"], 2);
    EXPECT_EQ(goalie["MINS"], 60);
    EXPECT_EQ(goalie["L"], 1);
    // In JSON a row has only the keys of its own kind; in CSV, where both kinds share one heading,
    // the same gap is an empty cell.
    EXPECT_FALSE(goalie.contains("GLS"));
    EXPECT_EQ(static_cast<float>(goalie["rating"].get<double>()), players.goalies[2].rating);
    EXPECT_NEAR(goalie["rating"].get<double>(), GOALIE_3_RATING, 1e-5);
    // Skips the four goalies and the first skater.
    const nlohmann::json& skater = rated[4 + 1];
    EXPECT_EQ(skater["kind"], "skater");
    EXPECT_EQ(skater["number"], 2);
    EXPECT_EQ(skater["name"], SKATER_2_NAME);
    EXPECT_EQ(skater["GLS"], 2);
    // PPG is not among the figures that the rating takes, so this report leaves it out, while the
    // season report does sum it.
    EXPECT_FALSE(skater.contains("PPG"));
    EXPECT_FALSE(skater.contains("SAVES"));
    EXPECT_NEAR(skater["rating"].get<double>(), SKATER_2_RATING, 1e-5);

    result = run({ "--ratings", "GAMEFILE.DAT", "1", "--format", "csv" });
    EXPECT_EQ(result.exit_status, 0);
    const Table table = parse_csv(result.screen);
    ASSERT_EQ(table.size(), 41u);
    // One heading serves both kinds: five columns that say who the player is, 16 figures of
    // skaters from index 5 to 20, eight of goalies from 21 to 28, and the rating last. GA is
    // therefore at index 22. Row 3 is goalie 3, and row 6 is skater 2, after the heading, four
    // goalies and skater 1.
    EXPECT_EQ(table[0],
        (std::vector<std::string> { "game", "kind", "number", "name", "team", "GLS", "AST", "SHOTS",
            "FOW", "FOL", "SHG", "GWG", "GTG", "+/-", "PIM", "MIN", "HITS", "CW", "CL", "PC", "PI",
            "SAVES", "GA", "W", "SO", "MINS", "EN", "L", "T", "rating" }));
    EXPECT_EQ(table[3][0], "1");
    EXPECT_EQ(table[3][5], ""); // a goalie has no GLS
    EXPECT_EQ(table[3][22], "2");
    EXPECT_EQ(float_of(table[6].back()), players.skaters[1].rating);

    result = run({ "--ratings", "GAMEFILE.DAT", "1" });
    EXPECT_EQ(result.exit_status, 0);
    const std::vector<std::string> lines = lines_of(result.screen);
    // A heading and four goalies, a blank line, then a second heading and 36 skaters: 43 lines.
    // The blank line is thus at index 5 and the skaters' heading at index 6.
    ASSERT_EQ(lines.size(), 1u + 4 + 1 + 1 + 36);
    EXPECT_TRUE(lines[0].starts_with("GAME  KIND    NUMBER  NAME")) << lines[0];
    EXPECT_NE(lines[0].find("SAVES"), std::string::npos);
    EXPECT_EQ(lines[0].find("GLS"), std::string::npos);
    EXPECT_EQ(lines[5], "");
    EXPECT_NE(lines[6].find("GLS"), std::string::npos);
    EXPECT_EQ(lines[6].find("SAVES"), std::string::npos);
}

TEST_F(Reports, RatesEveryGameOfALongFileAsItRatesEachGameNamed)
{
    // Enough games for several threads and many runs; the last record is cut short inside the
    // players, so its last ten slots read as zero.
    std::vector<Bytes> records;
    std::vector<std::string> arguments = { "--stars", "LONG.DAT", "--format", "csv" };
    // The remainders move the figures about so that neighbouring games have different stars, and a
    // result put in the wrong place shows up. Game 1 has 2 goals in slot 3 and 2 assists in slot
    // 38; game 38 has 3 goals in slot 2 and 2 assists in slot 36.
    for (int game = 1; game <= 1100; ++game) {
        Bytes record = plain_game("Game " + std::to_string(game));
        put_byte(record, slot_at(2 + game % 38) + GLS_AT, 1 + game % 3);
        put_byte(record, slot_at(39 - game % 7) + AST_AT, 2);
        records.push_back(record);
        arguments.push_back(std::to_string(game));
    }
    std::string bytes = file_of(records);
    // Taking off one record leaves the start of the last game, and slot_at(30) then keeps its
    // slots 0 to 29. Both figures of game 1100 were put in slot 38, so they go with the part cut
    // off.
    bytes.resize(bytes.size() - RECORD_SIZE + slot_at(30));
    write_file(folder / "LONG.DAT", bytes);
    const ProgramRun named = run(arguments);
    // The first four arguments are the command without game numbers. The same vector thus serves
    // for both runs, which differ in nothing else.
    arguments.resize(4);
    const ProgramRun every = run(arguments);
    EXPECT_EQ(every.exit_status, 0);
    EXPECT_EQ(named.exit_status, 0);
    EXPECT_EQ(parse_csv(every.screen).size(), 1 + 3 * 1100u);
    // The output is compared byte for byte, so the order of the games may not depend on which
    // thread finishes first.
    EXPECT_EQ(every.screen, named.screen);
}

// The rows of an HTML page's tables, each a row of its cells' texts, the references read back.
Table html_rows(const std::string& page)
{
    // The dot of this regex matches no line break, so a table row has to be on one line of the
    // page to be found. The lazy match ends at the first closing tag; a greedy one would join all
    // the rows of a line.
    static const std::regex ROW("<tr>(.*?)</tr>");
    static const std::regex CELL("<t[hd][^>]*>([^<]*)</t[hd]>");
    Table rows;
    for (std::sregex_iterator row(page.begin(), page.end(), ROW), end; row != end; ++row) {
        // The cell iterator keeps iterators into the string it searches, so the row's text is
        // copied into a variable that outlives the loop. A temporary would be gone after the first
        // step.
        const std::string cells = (*row)[1];
        rows.emplace_back();
        for (std::sregex_iterator cell(cells.begin(), cells.end(), CELL); cell != end; ++cell) {
            std::string text = (*cell)[1];
            // The reference for the ampersand must be read back last. A name that itself contains
            // the text of a reference has its ampersand escaped on the page; undoing that first
            // would make a new reference, and a later step would wrongly turn it into a character.
            for (const auto& [reference, character] : { std::pair { "&lt;", "<" }, { "&gt;", ">" },
                     { "&quot;", "\"" }, { "&#39;", "'" }, { "&amp;", "&" } })
                text = std::regex_replace(text, std::regex(reference), character);
            rows.back().push_back(text);
        }
    }
    return rows;
}

TEST_F(Reports, PutsTheStarsOnAPageWithTheCsvsValuesAndChartsThoseOfTwentyGames)
{
    // One game more than the chart takes, so that the limit shows: the table has 63 stars and the
    // chart 60 bars.
    std::vector<Bytes> records(21, rated_game());
    // Skater 2 is the first star of every one of these games. His name in the last one holds all
    // five characters that HTML escapes, so it has to come back unchanged from the third row from
    // the end.
    put_text(records[20], slot_at(3) + NAME_1_AT, "S.<b>&\"'</b>");
    write_file(folder / "SEASON.DAT", file_of(records));
    const ProgramRun page = run({ "--stars", "SEASON.DAT", "--format", "html" });
    EXPECT_EQ(page.exit_status, 0);
    const ProgramRun csv = run({ "--stars", "SEASON.DAT", "--format", "csv" });
    Table table = parse_csv(csv.screen);
    ASSERT_EQ(table.size(), 1 + 3 * 21u);
    // The page prints its headings in capitals, so the CSV's heading row is raised before the two
    // tables are compared cell by cell.
    for (std::string& heading : table.front())
        std::transform(heading.begin(), heading.end(), heading.begin(), ::toupper);
    EXPECT_EQ(html_rows(page.screen), table);
    EXPECT_EQ(table[table.size() - 3][2], "<b>&\"'</b>, Sam");
    EXPECT_EQ(std::count(page.screen.begin(), page.screen.end(), '<'),
        std::count(page.screen.begin(), page.screen.end(), '>'));
    std::ptrdiff_t bars = 0;
    for (std::size_t at = page.screen.find("<rect "); at != std::string::npos;
         at = page.screen.find("<rect ", at + 1))
        ++bars;
    EXPECT_EQ(bars, 3 * 20);
    EXPECT_NE(page.screen.find("The stars of the first 20 games listed"), std::string::npos);
}

TEST_F(Reports, FindsTheFileByTheDialoguesPathRules)
{
    std::filesystem::create_directories(folder / "league" / "Season1");
    // The file on disk has a capital only in its folder's name, and none of the three paths tried
    // is spelt just so: one is in capitals, one has backslashes, and one is a full path whose last
    // part is in capitals.
    std::filesystem::rename(folder / "GAMEFILE.DAT", folder / "league" / "Season1" / "games.dat");
    for (const std::string& file :
        { std::string("LEAGUE/SEASON1/GAMES.DAT"), std::string("league\\season1\\games.dat"),
            (folder / "league" / "Season1" / "GAMES.DAT").string() }) {
        const ProgramRun result = run({ "--stars", file, "2", "--format", "csv" });
        EXPECT_EQ(result.exit_status, 0) << file << result.error;
        // The heading and the three stars of game 2.
        EXPECT_EQ(parse_csv(result.screen).size(), 4u) << file;
    }
}

TEST_F(Reports, SaysWhyAFileCannotBeRead)
{
    std::filesystem::create_directory(folder / "season");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // A path that is a folder, or ends in a separator, stands for the GAMEFILE.DAT inside it, and
    // the message names that full path. The separator given is kept: "season" gets a slash, while
    // "season\" keeps its backslash. The folder is there but empty, so the error is about the
    // file.
    const Case cases[] = {
        { { "--list", "NOSUCH.DAT" },
            "gamehonours: NOSUCH.DAT cannot be read: No such file or directory\n" },
        { { "--stars", "season" },
            "gamehonours: season/GAMEFILE.DAT cannot be read: No such file or directory\n" },
        { { "--stars", "nowhere/G.DAT", "1" },
            "gamehonours: nowhere/G.DAT cannot be read: No such file or directory\n" },
        { { "--ratings", "season\\", "1", "--format", "json" },
            "gamehonours: season\\GAMEFILE.DAT cannot be read: No such file or directory\n" },
        { { "--season", "season/GAMEFILE.DAT" },
            "gamehonours: season/GAMEFILE.DAT cannot be read: No such file or directory\n" },
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        EXPECT_EQ(result.exit_status, 1);
        // Nothing may reach the output, so a script that redirects it to a file does not take an
        // error text for data.
        EXPECT_EQ(result.screen, "");
        EXPECT_EQ(result.error, c.error);
    }
}

TEST_F(Reports, SaysWhyTheOutputCannotBeWritten)
{
    for (const char* format : { "text", "json" }) {
        // Writes to /dev/full fail with "no space left on device". The output is short enough to
        // wait in a buffer, so the error may appear only when that is flushed at the end, and a
        // program that ignored the flush would exit with 0. The shell does the redirection and
        // returns the program's status.
        const ProgramRun result = run_program("/bin/sh", folder.path(), "",
            { "-c", GAMEHONOURS + " --stars GAMEFILE.DAT --format " + format + " > /dev/full" });
        EXPECT_EQ(result.exit_status, 1) << format;
        EXPECT_EQ(result.error, "gamehonours: cannot write the output: No space left on device\n");
    }
}

TEST_F(Reports, WarnsOnceOfAFileOfNoWholeNumberOfGames)
{
    const std::string whole = file_of({ rated_game(), plain_game("Second game") });
    struct Case {
        std::size_t cut; // bytes taken off the end of the two games
        std::string warning;
    };
    // With 19796 bytes to a game, the first cut leaves all but 100 bytes of game 2, which is still
    // read with zeros in their place. The second leaves game 1 and 100 bytes more, too little to
    // count as a game, so game 2 is gone. Each cut has a warning of its own.
    const Case cases[] = {
        { 100,
            "gamehonours: G.DAT: game 2 is cut short by the end of the file; its last 100 bytes "
            "are missing and read as zeros\n" },
        { RECORD_SIZE - 100,
            "gamehonours: G.DAT: its last 100 bytes are not read: too few for a game of 19796 "
            "bytes\n" },
    };
    // The third and fourth reports ask only for game 1, which is whole in both cases; the warning
    // is about the file and is due all the same.
    const std::vector<std::string> reports[] = { { "--list", "G.DAT" }, { "--stars", "G.DAT" },
        { "--stars", "G.DAT", "1" }, { "--ratings", "G.DAT", "1", "--format", "csv" } };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& arguments : reports) {
            SCOPED_TRACE(std::to_string(c.cut) + " " + arguments[0] + " " + arguments.back());
            write_file(folder / "G.DAT", whole);
            // The run on the uncut file is the measure for the cut one, so the whole file is
            // written again for every pair of runs.
            const ProgramRun before = run(arguments);
            write_file(folder / "G.DAT", whole.substr(0, whole.size() - c.cut));
            const ProgramRun result = run(arguments);
            EXPECT_EQ(result.exit_status, 0);
            // The comparison covers all of the error output, so a warning repeated for each game
            // or each pass over the file would fail.
            EXPECT_EQ(result.error, c.warning);
            if (c.cut == 100) {
                EXPECT_EQ(result.screen, before.screen); // the bytes missing were zero anyway
            }
        }
    }
}

TEST_F(Reports, RefusesWhatItCannotDoWithAMessageAndItsStatus)
{
    std::filesystem::create_directory(folder / "season");
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // Status 64 is for a command line that is wrong in itself, whatever the file holds: x1 is no
    // number, and --list takes no games. Status 1 is for a proper request that the file cannot
    // meet: game 3 of two, or game 0. Of the teams refused, one is empty, one is not UTF-8 and one
    // is a character that code page 437 does not have.
    const Case cases[] = {
        { { "--list", "NOSUCH.DAT" }, 1 },
        { { "--stars", "season" }, 1 },
        { { "--stars", "GAMEFILE.DAT", "0" }, 1 },
        { { "--stars", "GAMEFILE.DAT", "1", "3" }, 1 },
        { { "--stars", "GAMEFILE.DAT", "3", "--format", "html" }, 1 },
        { { "--ratings", "GAMEFILE.DAT", "3", "--format", "html" }, 1 },
        { { "--ratings", "GAMEFILE.DAT", "99999999" }, 1 },
        { { "--stars", "GAMEFILE.DAT", "x1" }, 64 },
        { { "--ratings", "GAMEFILE.DAT", "1.5" }, 64 },
        { { "--ratings", "GAMEFILE.DAT", "2", "3" }, 1 },
        { { "--season", "GAMEFILE.DAT", "1" }, 64 },
        { { "--list", "GAMEFILE.DAT", "--team", "ASH" }, 64 },
        { { "--team", "ASH" }, 64 },
        { { "--season", "GAMEFILE.DAT", "--team", "" }, 64 },
        { { "--season", "GAMEFILE.DAT", "--team", "\xff" }, 64 },
        { { "--season", "GAMEFILE.DAT", "--team", "\u4e2d" }, 64 },
        { { "--season", "GAMEFILE.DAT", "--ratings", "GAMEFILE.DAT" }, 64 },
        { { "--list", "GAMEFILE.DAT", "1" }, 64 },
        { { "--list", "GAMEFILE.DAT", "--format", "xml" }, 64 },
        { { "--format", "csv" }, 64 },
        { { "--list", "GAMEFILE.DAT", "--stars", "GAMEFILE.DAT" }, 64 },
        { { "--stars", "GAMEFILE.DAT", "--check" }, 64 },
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        EXPECT_EQ(result.exit_status, c.status);
        // This also holds for games 1 and 3 asked for together: game 1 exists, yet nothing of it
        // is printed, so the numbers must be checked before any output is written.
        EXPECT_EQ(result.screen, "");
        EXPECT_TRUE(result.error.starts_with("gamehonours: ")) << result.error;
    }
}

TEST_F(Reports, ListsAFileWithoutGamesAsAnEmptyReport)
{
    write_file(folder / "EMPTY.DAT", "");
    ProgramRun result = run({ "--list", "EMPTY.DAT", "--format", "json" });
    EXPECT_EQ(result.exit_status, 0);
    // No games is a valid answer with status 0. A script still gets something it can parse: an
    // empty array in JSON, and in CSV the heading row alone, with every heading in quotes.
    EXPECT_EQ(result.screen, "[]\n");
    result = run({ "--stars", "EMPTY.DAT", "--format", "csv" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen, "\"game\",\"place\",\"name\",\"team\",\"rating\"\r\n");
}

namespace {

// Slots of plain_game: goalies 0, 1 (ASH) and 20, 21 (BRK); "S.Skater<n>" in slot n + 1 (n to 18),
// slot n + 3 from 19 on.
void put_play(Bytes& record, int slot, int goals, int assists, int minutes)
{
    // Sets all three figures of a skater, so an earlier value in the slot does not survive. The
    // minutes are what make it a game played in the season report.
    put_byte(record, slot_at(slot) + GLS_AT, goals);
    put_byte(record, slot_at(slot) + AST_AT, assists);
    put_i16(record, slot_at(slot) + MIN_AT, minutes);
}

void put_goalie_game(Bytes& record, int slot, int won, int lost, int against)
{
    put_byte(record, slot_at(slot) + W_AT, won);
    put_byte(record, slot_at(slot) + L_AT, lost);
    put_i16(record, slot_at(slot) + GA_AT, against);
    // Every goalie game lasts 60 minutes, so the goals let in are also the goals per 60 minutes,
    // and the hand calculation can use 3.2 - against as it stands. The field is the same one as a
    // skater's minutes; the reports call it MINS for goalies and MIN for skaters.
    put_i16(record, slot_at(slot) + MIN_AT, 60);
}

// Three games. 1: ASH wins; Skater1 (ASH) scores twice, Skater20 (BRK) has a goal and an assist,
// Skater4 (ASH) an assist; both first goalies play. 2: BRK wins; Skater1 scores once, Skater20
// twice, and Skater4, now with BRK, has two assists; only BRK's first goalie plays. 3: ASH wins
// (plain_game's W) and Skater1 scores in 5 minutes, but the file ends at slot 20, so BRK's players
// are not there; nobody else has a figure. ASH's second goalie never plays.
std::string invented_season()
{
    Bytes first = plain_game("Game 1");
    put_play(first, 2, 2, 0, 20);
    put_play(first, 23, 1, 1, 18);
    put_play(first, 5, 0, 1, 15);
    put_goalie_game(first, 0, 1, 0, 0);
    put_goalie_game(first, 20, 0, 1, 2);
    Bytes second = plain_game("Game 2");
    // plain_game gives ASH's first goalie a win. It has to be taken back here, or both teams would
    // have won game 2 and the factor for the winners would be wrong.
    put_byte(second, slot_at(0) + W_AT, 0);
    put_play(second, 2, 1, 0, 20);
    put_play(second, 23, 2, 0, 19);
    // The player stays in a slot among ASH's, and only his team code changes. His rating is still
    // expected to have the winners' factor, 2 x 3.51 x 1.16 = 8.1432, so the code decides his team
    // and not the slot.
    put_text(second, slot_at(5) + TEAM_CODE_AT, "BRK");
    put_play(second, 5, 0, 2, 10);
    put_goalie_game(second, 20, 1, 0, 1);
    Bytes third = plain_game("Game 3");
    put_play(third, 2, 1, 0, 5);
    std::string file = file_of({ first, second, third });
    // Keeps the two whole games and slots 0 to 19 of the third, which are ASH's goalies and
    // skaters.
    file.resize(2 * RECORD_SIZE + slot_at(20));
    return file;
}

// A row of the season worked out by hand: played, first, second and third stars, points, the
// ratings of his games played (none: no average and no best), the best game, and some sums.
struct SeasonWant {
    const char* name;
    const char* team;
    int played;
    // Points are 3 for a first star, 2 for a second and 1 for a third: two firsts and a third make
    // 7.
    int first, second, third, points;
    std::vector<double> ratings;
    // Counts only when there are ratings; for a player without a game the rows below put 0 here,
    // and the report must say null.
    int best_game;
    std::vector<std::pair<const char*, int>> sums;
};

void expect_season_row(const nlohmann::json& row, const char* kind, const SeasonWant& want)
{
    SCOPED_TRACE(want.name + std::string(" ") + want.team);
    EXPECT_EQ(row["kind"], kind);
    EXPECT_EQ(row["name"], want.name);
    EXPECT_EQ(row["team"], want.team);
    EXPECT_EQ(row["played"], want.played);
    EXPECT_EQ(row["first"], want.first);
    EXPECT_EQ(row["second"], want.second);
    EXPECT_EQ(row["third"], want.third);
    EXPECT_EQ(row["points"], want.points);
    // A player without a game has no average. Null keeps him apart from one whose games really
    // average 0, and CSV leaves the cell empty.
    if (want.ratings.empty()) {
        EXPECT_TRUE(row["average"].is_null());
        EXPECT_TRUE(row["best"].is_null());
        EXPECT_TRUE(row["best_game"].is_null());
    } else {
        double sum = 0;
        for (const double rating : want.ratings)
            sum += rating;
        EXPECT_NEAR(
            row["average"].get<double>(), sum / static_cast<double>(want.ratings.size()), 1e-5);
        // The highest rating is the best even when all are negative: for -24.1024568 and
        // -8.0509568 it is the second, so a search that started from 0 would go wrong.
        EXPECT_NEAR(row["best"].get<double>(),
            *std::max_element(want.ratings.begin(), want.ratings.end()), 1e-5);
        EXPECT_EQ(row["best_game"], want.best_game);
    }
    for (const auto& [label, sum] : want.sums)
        EXPECT_EQ(row[label], sum) << label;
}

} // namespace

TEST_F(Reports, SumsUpASeasonPlayerByPlayer)
{
    write_file(folder / "S.DAT", invented_season());
    ProgramRun result = run({ "--season", "S.DAT", "--format", "json" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error,
        "gamehonours: S.DAT: game 3 is cut short by the end of the file; its last "
            + std::to_string(RECORD_SIZE - slot_at(20)) + " bytes are missing and read as zeros\n");
    const nlohmann::json season = nlohmann::json::parse(result.screen);
    // The season's JSON is an object with one array for each kind, unlike the ratings report,
    // which is a single array with the goalies first.
    const nlohmann::json& skaters = season["skaters"];
    const nlohmann::json& goalies = season["goalies"];
    // By hand: 2 x 5.96 x 1.16, 5.96, 5.96 x 1.16; 5.96 + 3.51, 2 x 5.96 x 1.16; 3.51 x 1.16;
    // 2 x 3.51 x 1.16. Skater2 and Skater3 take the second and third stars of game 3 with 0
    // without playing. A blank slot of game 3 is nobody.
    const SeasonWant skater_wants[] = {
        { "Skater1, Sam", "ASH", 3, 2, 0, 1, 7, { 13.8272, 5.96, 6.9136 }, 1,
            { { "GLS", 4 }, { "AST", 0 }, { "MIN", 45 }, { "PPG", 0 } } },
        { "Skater20, Sam", "BRK", 2, 1, 1, 0, 5, { 9.47, 13.8272 }, 2,
            { { "GLS", 3 }, { "AST", 1 }, { "MIN", 37 } } },
        { "Skater4, Sam", "BRK", 1, 0, 1, 0, 2, { 8.1432 }, 2, { { "AST", 2 }, { "MIN", 10 } } },
        { "Skater2, Sam", "ASH", 0, 0, 1, 0, 2, {}, 0, { { "MIN", 0 } } },
        { "Skater4, Sam", "ASH", 1, 0, 0, 1, 1, { 4.0716 }, 1, { { "AST", 1 }, { "MIN", 15 } } },
        { "Skater3, Sam", "ASH", 0, 0, 0, 1, 1, {}, 0, {} },
        // Then everybody without stars or games, by name: "Skater10" before "Skater2".
        { "Skater10, Sam", "ASH", 0, 0, 0, 0, 0, {}, 0, {} },
    };
    // A player is counted by name and team together. Skater4 played for both teams and so has two
    // rows, which makes 37 for the 36 skaters. Points decide the order first: Skater1 leads with 7
    // although Skater20 has the higher average. Between the two with 2 points, the one who played
    // comes before the one who did not.
    ASSERT_EQ(skaters.size(), 36u + 1);
    for (std::size_t i = 0; i < std::size(skater_wants); ++i)
        expect_season_row(skaters[i], "skater", skater_wants[i]);
    EXPECT_FALSE(skaters[0].contains("SAVES"));
    // By hand: (5.1 + 3.2 x 6.4 - 25.9512) x 1.189; (-2 + 1.2 x 6.4 - 25.9512) x 1.189 and
    // (5.1 + 2.2 x 6.4 - 25.9512) x 1.189.
    const SeasonWant goalie_wants[] = {
        { "Keeper0, Gil", "ASH", 1, 0, 0, 0, 0, { -0.4413568 }, 1,
            { { "W", 2 }, { "MINS", 60 }, { "GA", 0 } } },
        { "Keeper20, Gil", "BRK", 2, 0, 0, 0, 0, { -24.1024568, -8.0509568 }, 2,
            { { "W", 1 }, { "L", 1 }, { "GA", 3 }, { "MINS", 120 } } },
        { "Keeper1, Gil", "ASH", 0, 0, 0, 0, 0, {}, 0, { { "MINS", 0 } } },
        { "Keeper21, Gil", "BRK", 0, 0, 0, 0, 0, {}, 0, {} },
    };
    // None of the goalies has star points. Keeper20 precedes Keeper1 although his ratings are
    // negative and his name sorts later, so having played counts before the name. Keeper0 shows 2
    // wins for one game played: the sums also take in game 3, where he has a win but no minutes.
    ASSERT_EQ(goalies.size(), std::size(goalie_wants));
    for (std::size_t i = 0; i < std::size(goalie_wants); ++i)
        expect_season_row(goalies[i], "goalie", goalie_wants[i]);
    EXPECT_FALSE(goalies[0].contains("GLS"));

    // The averages are those of the dialogue's ratings, to the float.
    SavedGameRecord record;
    const std::string bytes = invented_season();
    std::copy(bytes.begin(), bytes.begin() + RECORD_SIZE, record.bytes.begin());
    GamePlayers game_1 = read_players(record, false);
    rate_players(game_1);
    // The record is reused, which works because a full game overwrites all of it and game_1 has
    // been read already.
    std::copy(bytes.begin() + RECORD_SIZE, bytes.begin() + 2 * RECORD_SIZE, record.bytes.begin());
    GamePlayers game_2 = read_players(record, false);
    rate_players(game_2);
    // The two floats are added as doubles and rounded once at the end. Added as floats they could
    // be rounded twice, and the result could differ in its last digit from the report's.
    EXPECT_EQ(static_cast<float>(skaters[1]["average"].get<double>()),
        static_cast<float>((double { game_1.skaters[19].rating } + game_2.skaters[19].rating) / 2));
    EXPECT_EQ(static_cast<float>(goalies[1]["best"].get<double>()), game_2.goalies[2].rating);

    // CSV: one table with a kind column; text: two tables; the rows the same.
    result = run({ "--season", "S.DAT", "--format", "csv" });
    const Table table = parse_csv(result.screen);
    ASSERT_EQ(table.size(), 1 + skaters.size() + goalies.size());
    EXPECT_EQ(std::vector<std::string>(table[0].begin(), table[0].begin() + 12),
        (std::vector<std::string> { "kind", "name", "team", "played", "first", "second", "third",
            "points", "average", "best", "best_game", "GLS" }));
    // Eleven columns common to both kinds, 17 sums of skaters and eight of goalies, 36 in all.
    // Here too the two kinds share one heading.
    EXPECT_EQ(table[0].size(), 11 + 17 + 8u);
    EXPECT_EQ(table[1][1], "Skater1, Sam");
    EXPECT_EQ(table[4][8], ""); // Skater2 played no game
    // Keeper0's row: a goalie's AST goes in the skaters' column, his other figures after them.
    std::vector<std::string> keeper(table[0].size());
    const char* const keeper_fields[]
        = { "goalie", "Keeper0, Gil", "ASH", "1", "0", "0", "0", "0", "", "", "1", "", "0" };
    std::copy(std::begin(keeper_fields), std::end(keeper_fields), keeper.begin());
    const char* const goalie_sums[] = { "0", "0", "2", "0", "60", "0", "0", "0" };
    std::copy(std::begin(goalie_sums), std::end(goalie_sums), keeper.end() - 8);
    // The expected row borrows the printed average for both cells. They must be the same text,
    // because with a single game the average is also the best; the value itself is checked by the
    // float comparison below. Row 38 is the first goalie, after the heading and 37 skaters.
    keeper[8] = keeper[9] = table[38][8];
    EXPECT_EQ(table[38], keeper);
    EXPECT_NEAR(float_of(table[38][8]), -0.4413568, 1e-5);
    result = run({ "--season", "S.DAT" });
    const std::vector<std::string> lines = lines_of(result.screen);
    // A heading and 37 skaters, a blank line at index 38, then a heading at 39 and four goalies.
    ASSERT_EQ(lines.size(), 1 + 37 + 1 + 1 + 4u);
    EXPECT_TRUE(lines[0].starts_with("KIND    NAME           TEAM  PLAYED  FIRST")) << lines[0];
    EXPECT_EQ(lines[0].find("SAVES"), std::string::npos);
    EXPECT_TRUE(lines[1].starts_with("skater  Skater1, Sam   ASH        3      2")) << lines[1];
    EXPECT_EQ(lines[38], "");
    EXPECT_NE(lines[39].find("SAVES"), std::string::npos);
    EXPECT_EQ(lines[39].find("GLS"), std::string::npos);
}

TEST_F(Reports, KeepsOneTeamsPlayersInEachReport)
{
    write_file(folder / "S.DAT", invented_season());
    // The team is typed in small letters and must still match the code BRK.
    ProgramRun result = run({ "--season", "S.DAT", "--team", "brk", "--format", "json" });
    EXPECT_EQ(result.exit_status, 0);
    const nlohmann::json season = nlohmann::json::parse(result.screen);
    // BRK's own 18 skaters, and Skater4 with the one game he played for them.
    ASSERT_EQ(season["skaters"].size(), 18u + 1);
    EXPECT_EQ(season["skaters"][0]["name"], "Skater20, Sam");
    EXPECT_EQ(season["skaters"][1]["name"], "Skater4, Sam");
    for (const nlohmann::json& row : season["skaters"])
        EXPECT_EQ(row["team"], "BRK");
    ASSERT_EQ(season["goalies"].size(), 2u);

    result = run({ "--stars", "S.DAT", "--team", "BRK", "--format", "csv" });
    const Table stars = parse_csv(result.screen);
    // The stars are chosen among both teams before the other team's are dropped, so places are
    // kept and not counted anew: BRK's only star of game 1 is still place 2. Game 3 has no star of
    // BRK and gives no row. The ratings are compared with themselves, as only the choice of rows
    // matters here.
    const Table want_stars = { stars[0], { "1", "2", "Skater20, Sam", "BRK", stars[1][4] },
        { "2", "1", "Skater20, Sam", "BRK", stars[2][4] },
        { "2", "2", "Skater4, Sam", "BRK", stars[3][4] } };
    EXPECT_EQ(stars, want_stars);

    result = run({ "--ratings", "S.DAT", "2", "--team", "ASH", "--format", "json" });
    const nlohmann::json rated = nlohmann::json::parse(result.screen);
    // ASH has 17 skaters in game 2 and not 18, because Skater4 carries BRK's code there.
    ASSERT_EQ(rated.size(), 2u + 17);
    for (const nlohmann::json& row : rated)
        EXPECT_EQ(row["team"], "ASH");

    // A code with a letter beyond ASCII is typed as UTF-8 and stored as code page 437 ("\x8e" is
    // "\u00c4"), on the page's title too.
    Bytes game = plain_game("Final");
    // Slots 0 to 19 are the whole first team. Nobody in the game has a figure, so its stars are
    // the first three skaters, all of them in these slots, and the filter must keep all three.
    for (int slot = 0; slot < 20; ++slot)
        put_text(game, slot_at(slot) + TEAM_CODE_AT, "\x8eSH");
    write_file(folder / "U.DAT", file_of({ game }));
    result = run({ "--stars", "U.DAT", "--team", "\u00c4SH", "--format", "csv" });
    const Table kept = parse_csv(result.screen);
    ASSERT_EQ(kept.size(), 1u + 3) << result.screen;
    for (std::size_t row = 1; row < kept.size(); ++row)
        EXPECT_EQ(kept[row][3], "\u00c4SH");
    result = run({ "--season", "U.DAT", "--team", "\u00c4SH", "--format", "html" });
    EXPECT_NE(result.screen.find("<title>Season, team \u00c4SH</title>"), std::string::npos)
        << result.screen.substr(0, 400);
}

TEST_F(Reports, RatesSeveralGamesOrEveryGameAsEachGameAlone)
{
    write_file(folder / "S.DAT", invented_season());
    for (const char* format : { "text", "csv", "json" }) {
        SCOPED_TRACE(format);
        const ProgramRun every = run({ "--ratings", "S.DAT", "--format", format });
        const ProgramRun named = run({ "--ratings", "S.DAT", "1", "2", "3", "--format", format });
        EXPECT_EQ(every.exit_status, 0);
        EXPECT_EQ(every.screen, named.screen);
        const ProgramRun backwards = run({ "--ratings", "S.DAT", "3", "1", "--format", format });
        // Indexed by the game's number, so alone[1] is game 1.
        std::string alone[4];
        for (int game = 1; game <= 3; ++game)
            alone[game]
                = run({ "--ratings", "S.DAT", std::to_string(game), "--format", format }).screen;
        if (std::string(format) == "text") {
            // Text output puts one blank line between games and repeats the headings for each. CSV
            // has a single heading for all the games, so there the rows are counted instead.
            EXPECT_EQ(every.screen, alone[1] + "\n" + alone[2] + "\n" + alone[3]);
            EXPECT_EQ(backwards.screen, alone[3] + "\n" + alone[1]);
        } else if (std::string(format) == "csv") {
            const Table table = parse_csv(every.screen);
            ASSERT_EQ(table.size(), 1 + 40 + 40 + 2 + 36u); // game 3 has no room for its 38 skaters
            EXPECT_EQ(table[1][0], "1");
            EXPECT_EQ(table[81][0], "3");
            EXPECT_EQ(parse_csv(backwards.screen)[1][0], "3");
        } else {
            const nlohmann::json rows = nlohmann::json::parse(every.screen);
            // JSON must be one array over all games and not one array for each, so the rows of the
            // separate runs are joined in order. Rows 0 to 79 are games 1 and 2, and row 80 is the
            // first of game 3.
            nlohmann::json joined = nlohmann::json::array();
            for (int game = 1; game <= 3; ++game) {
                for (const nlohmann::json& row : nlohmann::json::parse(alone[game]))
                    joined.push_back(row);
            }
            EXPECT_EQ(rows, joined);
            EXPECT_EQ(rows[80]["game"], 3);
        }
    }
}

namespace {

// The body rows of a page's tables as rows of the CSV whose heading is `heading`: each cell under
// its column's heading, "" in a column that its table leaves out. A table's heading row is the
// one that begins with the CSV's first heading in capitals.
Table page_as_csv(const std::string& page, const std::vector<std::string>& heading)
{
    Table rows;
    // The heading of the table being read. It applies to all rows until the next heading row
    // replaces it, which is how a page with separate tables for goalies and skaters is turned into
    // the CSV's single table.
    std::vector<std::string> shown;
    for (const std::vector<std::string>& row : html_rows(page)) {
        std::string first = heading.front();
        std::transform(first.begin(), first.end(), first.begin(), ::toupper);
        if (!row.empty() && row.front() == first) {
            shown = row;
            continue;
        }
        // Makes a row of as many empty cells as the CSV has columns. A goalie's table has no GLS,
        // so that cell stays empty, just as the CSV has it.
        std::vector<std::string>& csv_row = rows.emplace_back(heading.size());
        for (std::size_t i = 0; i < shown.size() && i < row.size(); ++i) {
            // Cells are placed by the name of their column and not by position, because a page's
            // table leaves out the columns of the other kind and its later columns are shifted.
            for (std::size_t k = 0; k < heading.size(); ++k) {
                std::string name = heading[k];
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                if (name == shown[i])
                    csv_row[k] = row[i];
            }
        }
    }
    return rows;
}

// The labels and values of a page's bars, in their order.
std::vector<std::string> bar_texts(const std::string& page)
{
    // Matches a text element with a tspan directly inside it and joins the two parts, such as a
    // player's label and his points. Other text on the chart, without a tspan, is passed over.
    static const std::regex BAR("<text [^>]*>([^<]*)<tspan [^>]*>([^<]*)</tspan></text>");
    std::vector<std::string> bars;
    for (std::sregex_iterator bar(page.begin(), page.end(), BAR), end; bar != end; ++bar)
        bars.push_back(std::string((*bar)[1]) + std::string((*bar)[2]));
    return bars;
}

} // namespace

TEST_F(Reports, PutsTheSeasonAndTheRatingsOfSeveralGamesOnPagesWithTheCsvsValues)
{
    write_file(folder / "S.DAT", invented_season());
    struct Case {
        std::vector<std::string> arguments;
        // Goalies and skaters have separate tables, so ratings give two for each game: six for
        // three games and four for two.
        std::size_t tables;
        // Left empty when only the number of bars is to be checked.
        std::vector<std::string> bars;
    };
    const Case cases[] = {
        // The season's players with star points, in the season's order (invented_season).
        { { "--season", "S.DAT" }, 2,
            { "Skater1, Sam (ASH): 7", "Skater20, Sam (BRK): 5", "Skater4, Sam (BRK): 2",
                "Skater2, Sam (ASH): 2", "Skater4, Sam (ASH): 1", "Skater3, Sam (ASH): 1" } },
        { { "--season", "S.DAT", "--team", "brk" }, 2,
            { "Skater20, Sam (BRK): 5", "Skater4, Sam (BRK): 2" } },
        // Each game's goalies and skaters; the stars of BRK in the games listed, and of one game
        // without its number on a page of its ratings.
        { { "--stars", "S.DAT", "2", "--team", "BRK" }, 1,
            { "Game 2, star 1: Skater20, Sam (BRK): 13.8272",
                "Game 2, star 2: Skater4, Sam (BRK): 8.1432" } },
        { { "--ratings", "S.DAT", "2", "--team", "BRK" }, 2,
            { "Star 1: Skater20, Sam (BRK): 13.8272", "Star 2: Skater4, Sam (BRK): 8.1432" } },
        { { "--ratings", "S.DAT" }, 6, {} },
        { { "--ratings", "S.DAT", "2", "1", "--team", "BRK" }, 4,
            { "Game 2, star 1: Skater20, Sam (BRK): 13.8272",
                "Game 2, star 2: Skater4, Sam (BRK): 8.1432",
                "Game 1, star 2: Skater20, Sam (BRK): 9.47" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), { "--format", "html" });
        const ProgramRun page = run(arguments);
        EXPECT_EQ(page.exit_status, 0);
        // The format was appended last, so changing the last argument repeats the same report as
        // CSV, and the page is held against that.
        arguments.back() = "csv";
        const Table csv = parse_csv(run(arguments).screen);
        // Has to stop the test on failure, as the next check takes the heading from the front and
        // the rows from begin() + 1.
        ASSERT_GT(csv.size(), 2u);
        EXPECT_EQ(page_as_csv(page.screen, csv.front()), Table(csv.begin() + 1, csv.end()));
        std::size_t tables = 0;
        for (std::size_t at = page.screen.find("<table>"); at != std::string::npos;
             at = page.screen.find("<table>", at + 1))
            ++tables;
        EXPECT_EQ(tables, c.tables);
        const std::vector<std::string> bars = bar_texts(page.screen);
        if (c.bars.empty())
            EXPECT_EQ(bars.size(), 9u); // three stars of each game
        else
            EXPECT_EQ(bars, c.bars);
    }
}

TEST_F(Reports, ReadsTheGameFileOfAFolder)
{
    std::filesystem::create_directories(folder / "league" / "Season1");
    std::filesystem::rename(
        folder / "GAMEFILE.DAT", folder / "league" / "Season1" / "gamefile.dat");
    // A folder is found in any case, with either separator and with or without one at its end, and
    // so is the game file inside it, which is in small letters on disk.
    for (const char* given : { "league/season1", "LEAGUE/SEASON1/", "league\\Season1" }) {
        for (const char* report : { "--list", "--stars", "--ratings", "--season" }) {
            const ProgramRun result = run({ report, given, "--format", "csv" });
            SCOPED_TRACE(std::string(given) + " " + report);
            EXPECT_EQ(result.exit_status, 0) << result.error;
            // At least two rows besides the heading, so an empty report does not pass for a file
            // that was found.
            EXPECT_GT(parse_csv(result.screen).size(), 2u);
        }
    }
}

TEST_F(Reports, MakesTheReadmesSeasonSpreadsheetAsPrinted)
{
    // Runs the README's own commands, so a change to the options or to the README that breaks the
    // printed example fails here. If the file cannot be opened the loop reads nothing, and the
    // check for empty commands stops the test.
    std::ifstream readme(std::string(SOURCE_DIR) + "/README.md");
    std::string commands;
    bool in_section = false;
    for (std::string line; std::getline(readme, line);) {
        // Any heading switches the section on or off, so it ends at the next one of whatever
        // level. Only an exact match of the title switches it on: rewording that heading means
        // changing this line too. A shell comment in the indented commands starts with spaces and
        // is not taken for a heading.
        if (line.starts_with("#"))
            in_section = line == "### A season in a spreadsheet";
        else if (in_section && line.starts_with("    "))
            commands += line.substr(4) + "\n";
    }
    ASSERT_NE(commands, "");
    // Replaces the fixture's file with the season whose rows are known.
    write_file(folder / "GAMEFILE.DAT", invented_season());
    // The build's folder goes first in PATH, so a command that starts gamehonours by its bare name
    // gets the program under test and not an installed one. With set -e the first command that
    // fails ends the script with its status.
    const ProgramRun result = run_program("/bin/sh", folder.path(), "",
        { "-c", "PATH=\"" + std::string(PROGRAM_DIR) + ":$PATH\"; set -e\n" + commands });
    EXPECT_EQ(result.exit_status, 0) << commands << result.error;
    const Table season = parse_csv(read_file(folder / "season.csv"));
    ASSERT_EQ(season.size(), 1 + 37 + 4u);
    EXPECT_EQ(season[0][0], "kind");
    EXPECT_EQ(season[1][1], "Skater1, Sam");
    EXPECT_EQ(parse_csv(read_file(folder / "ratings.csv")).size(), 1 + 40 + 40 + 38u);
}
