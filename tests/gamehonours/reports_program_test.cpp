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
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string GAMEHONOURS = std::string(PROGRAM_DIR) + "/gamehonours";

using Table = std::vector<std::vector<std::string>>;

struct CsvReading {
    Table rows;
    std::vector<std::string> row;
};

void take_field(void* text, std::size_t length, void* data)
{
    static_cast<CsvReading*>(data)->row.emplace_back(static_cast<const char*>(text), length);
}

void take_row(int, void* data)
{
    auto* reading = static_cast<CsvReading*>(data);
    reading->rows.push_back(std::move(reading->row));
    reading->row.clear();
}

// Reads CSV strictly, as RFC 4180 has it.
Table parse_csv(const std::string& text)
{
    CsvReading reading;
    csv_parser parser;
    EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI), 0);
    EXPECT_EQ(
        csv_parse(&parser, text.data(), text.size(), take_field, take_row, &reading), text.size());
    EXPECT_EQ(csv_fini(&parser, take_field, take_row, &reading), 0);
    csv_free(&parser);
    return reading.rows;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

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
    Bytes record = plain_game("Cup \x01 final");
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
constexpr double SKATER_20_RATING = 9.47;
constexpr double SKATER_4_RATING = 4.0716;
constexpr double GOALIE_3_RATING = -24.1024568;

const std::string SKATER_2_NAME = "Skéter•, Sam";

// The ratings as the star screen has them.
GamePlayers rated_players(const Bytes& bytes)
{
    SavedGameRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    GamePlayers players = read_players(record, false);
    rate_players(players);
    return players;
}

class Reports : public testing::Test {
protected:
    ScratchDirectory folder;
    ProgramRun run(const std::vector<std::string>& arguments)
    {
        return run_program(GAMEHONOURS, folder.path(), "", arguments);
    }
    void SetUp() override
    {
        write_file(folder / "GAMEFILE.DAT", file_of({ rated_game(), plain_game("Second game") }));
    }
};

} // namespace

TEST_F(Reports, ListsEveryGameInEachFormat)
{
    ProgramRun result = run({ "--list", "GAMEFILE.DAT" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error, "");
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

    result = run({ "--list", "GAMEFILE.DAT", "--format=json" });
    EXPECT_EQ(result.exit_status, 0);
    const nlohmann::json games = nlohmann::json::parse(result.screen);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0],
        nlohmann::json({ { "game", 1 }, { "visitors", "Brookvale Rams" },
            { "home", "Ashford Foxes" }, { "description", "Cup ☺ final" } }));
    EXPECT_EQ(games[1]["description"], "Second game");
}

TEST_F(Reports, WritesNoControlByteAndOnlyWholeUtf8)
{
    for (const char* format : { "text", "csv", "json", "html" }) {
        for (const std::vector<std::string>& report :
            { std::vector<std::string> { "--list", "GAMEFILE.DAT" }, { "--stars", "GAMEFILE.DAT" },
                { "--ratings", "GAMEFILE.DAT", "1" } }) {
            std::vector<std::string> arguments = report;
            arguments.insert(arguments.end(), { "--format", format });
            const ProgramRun result = run(arguments);
            SCOPED_TRACE(format + (" " + report[0]));
            EXPECT_EQ(result.exit_status, 0);
            for (const char byte : result.screen) {
                const auto code = static_cast<unsigned char>(byte);
                EXPECT_TRUE(code >= 32 || code == '\n' || code == '\r') << int { code };
            }
            // The library refuses a string that is no UTF-8.
            EXPECT_NO_THROW((void)nlohmann::json(result.screen).dump());
            if (std::string(format) == "csv") {
                EXPECT_TRUE(result.screen.ends_with("\r\n"));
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
    struct Want {
        const char* team;
        std::string name;
        float rating;
        double by_hand;
    };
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
        EXPECT_EQ(static_cast<float>(star["rating"].get<double>()), wants[place].rating);
        EXPECT_NEAR(star["rating"].get<double>(), wants[place].by_hand, 1e-5);
    }
    // Game 2: nobody has a figure, so the first three skaters keep their places.
    EXPECT_EQ(stars[3]["game"], 2);
    EXPECT_EQ(stars[3]["name"], "Skater1, Sam");
    EXPECT_EQ(stars[5]["name"], "Skater3, Sam");
    EXPECT_EQ(stars[5]["rating"], 0);
}

TEST_F(Reports, NamesTheStarsOfTheGamesNamedInTheirOrder)
{
    const GamePlayers players = rated_players(rated_game());
    ProgramRun result = run({ "--stars", "GAMEFILE.DAT", "2", "1", "--format", "csv" });
    EXPECT_EQ(result.exit_status, 0);
    const Table table = parse_csv(result.screen);
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[0], (std::vector<std::string> { "game", "place", "name", "team", "rating" }));
    EXPECT_EQ(table[1][0], "2");
    EXPECT_EQ(table[4], (std::vector<std::string> { "1", "1", SKATER_2_NAME, "ASH", table[4][4] }));
    EXPECT_EQ(float_of(table[4][4]), players.skaters[1].rating);

    result = run({ "--stars", "GAMEFILE.DAT", "1" });
    EXPECT_EQ(result.exit_status, 0);
    const std::vector<std::string> lines = lines_of(result.screen);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " GAME  PLACE  NAME" + std::string(30, ' ') + "  TEAM     RATING");
    EXPECT_TRUE(lines[1].starts_with("    1      1  " + SKATER_2_NAME + "    ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("  ASH     13.8272")) << lines[1];
}

TEST_F(Reports, RatesEveryPlayerOfTheGameWithTheFiguresTheRatingTakes)
{
    const GamePlayers players = rated_players(rated_game());
    ProgramRun result = run({ "--ratings", "GAMEFILE.DAT", "1", "--format", "json" });
    EXPECT_EQ(result.exit_status, 0);
    const nlohmann::json rated = nlohmann::json::parse(result.screen);
    ASSERT_EQ(rated.size(), 40u);
    const nlohmann::json& goalie = rated[2];
    EXPECT_EQ(goalie["kind"], "goalie");
    EXPECT_EQ(goalie["number"], 3);
    EXPECT_EQ(goalie["name"], "Keeper20, Gil");
    EXPECT_EQ(goalie["team"], "BRK");
    EXPECT_EQ(goalie["GA"], 2);
    EXPECT_EQ(goalie["MINS"], 60);
    EXPECT_EQ(goalie["L"], 1);
    EXPECT_FALSE(goalie.contains("GLS"));
    EXPECT_EQ(static_cast<float>(goalie["rating"].get<double>()), players.goalies[2].rating);
    EXPECT_NEAR(goalie["rating"].get<double>(), GOALIE_3_RATING, 1e-5);
    const nlohmann::json& skater = rated[4 + 1];
    EXPECT_EQ(skater["kind"], "skater");
    EXPECT_EQ(skater["number"], 2);
    EXPECT_EQ(skater["name"], SKATER_2_NAME);
    EXPECT_EQ(skater["GLS"], 2);
    EXPECT_FALSE(skater.contains("PPG"));
    EXPECT_FALSE(skater.contains("SAVES"));
    EXPECT_NEAR(skater["rating"].get<double>(), SKATER_2_RATING, 1e-5);

    result = run({ "--ratings", "GAMEFILE.DAT", "1", "--format", "csv" });
    EXPECT_EQ(result.exit_status, 0);
    const Table table = parse_csv(result.screen);
    ASSERT_EQ(table.size(), 41u);
    EXPECT_EQ(table[0],
        (std::vector<std::string> { "kind", "number", "name", "team", "GLS", "AST", "SHOTS", "FOW",
            "FOL", "SHG", "GWG", "GTG", "+/-", "PIM", "MIN", "HITS", "CW", "CL", "PC", "PI",
            "SAVES", "GA", "W", "SO", "MINS", "EN", "L", "T", "rating" }));
    EXPECT_EQ(table[3][4], ""); // a goalie has no GLS
    EXPECT_EQ(table[3][21], "2");
    EXPECT_EQ(float_of(table[6].back()), players.skaters[1].rating);

    result = run({ "--ratings", "GAMEFILE.DAT", "1" });
    EXPECT_EQ(result.exit_status, 0);
    const std::vector<std::string> lines = lines_of(result.screen);
    ASSERT_EQ(lines.size(), 1u + 4 + 1 + 1 + 36);
    EXPECT_TRUE(lines[0].starts_with("KIND    NUMBER  NAME")) << lines[0];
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
    for (int game = 1; game <= 1100; ++game) {
        Bytes record = plain_game("Game " + std::to_string(game));
        put_byte(record, slot_at(2 + game % 38) + GLS_AT, 1 + game % 3);
        put_byte(record, slot_at(39 - game % 7) + AST_AT, 2);
        records.push_back(record);
        arguments.push_back(std::to_string(game));
    }
    std::string bytes = file_of(records);
    bytes.resize(bytes.size() - RECORD_SIZE + slot_at(30));
    write_file(folder / "LONG.DAT", bytes);
    const ProgramRun named = run(arguments);
    arguments.resize(4);
    const ProgramRun every = run(arguments);
    EXPECT_EQ(every.exit_status, 0);
    EXPECT_EQ(named.exit_status, 0);
    EXPECT_EQ(parse_csv(every.screen).size(), 1 + 3 * 1100u);
    EXPECT_EQ(every.screen, named.screen);
}

// The rows of an HTML page's tables, each a row of its cells' texts, the references read back.
Table html_rows(const std::string& page)
{
    static const std::regex ROW("<tr>(.*?)</tr>");
    static const std::regex CELL("<t[hd][^>]*>([^<]*)</t[hd]>");
    Table rows;
    for (std::sregex_iterator row(page.begin(), page.end(), ROW), end; row != end; ++row) {
        const std::string cells = (*row)[1];
        rows.emplace_back();
        for (std::sregex_iterator cell(cells.begin(), cells.end(), CELL); cell != end; ++cell) {
            std::string text = (*cell)[1];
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
    std::vector<Bytes> records(21, rated_game());
    put_text(records[20], slot_at(3) + NAME_1_AT, "S.<b>&\"'</b>");
    write_file(folder / "SEASON.DAT", file_of(records));
    const ProgramRun page = run({ "--stars", "SEASON.DAT", "--format", "html" });
    EXPECT_EQ(page.exit_status, 0);
    const ProgramRun csv = run({ "--stars", "SEASON.DAT", "--format", "csv" });
    Table table = parse_csv(csv.screen);
    ASSERT_EQ(table.size(), 1 + 3 * 21u);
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
    std::filesystem::rename(folder / "GAMEFILE.DAT", folder / "league" / "Season1" / "games.dat");
    for (const std::string& file :
        { std::string("LEAGUE/SEASON1/GAMES.DAT"), std::string("league\\season1\\games.dat"),
            (folder / "league" / "Season1" / "GAMES.DAT").string() }) {
        const ProgramRun result = run({ "--stars", file, "2", "--format", "csv" });
        EXPECT_EQ(result.exit_status, 0) << file << result.error;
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
    const Case cases[] = {
        { { "--list", "NOSUCH.DAT" },
            "gamehonours: NOSUCH.DAT cannot be read: No such file or directory\n" },
        { { "--stars", "season" }, "gamehonours: season cannot be read: Is a directory\n" },
        { { "--stars", "nowhere/G.DAT", "1" },
            "gamehonours: nowhere/G.DAT cannot be read: No such file or directory\n" },
        { { "--ratings", "season", "1", "--format", "json" },
            "gamehonours: season cannot be read: Is a directory\n" },
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.screen, "");
        EXPECT_EQ(result.error, c.error);
    }
}

TEST_F(Reports, SaysWhyTheOutputCannotBeWritten)
{
    for (const char* format : { "text", "json" }) {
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
    const Case cases[] = {
        { 100,
            "gamehonours: G.DAT: game 2 is cut short by the end of the file; its last 100 bytes "
            "are missing and read as zeros\n" },
        { RECORD_SIZE - 100,
            "gamehonours: G.DAT: its last 100 bytes are not read: too few for a game of 19796 "
            "bytes\n" },
    };
    const std::vector<std::string> reports[] = { { "--list", "G.DAT" }, { "--stars", "G.DAT" },
        { "--stars", "G.DAT", "1" }, { "--ratings", "G.DAT", "1", "--format", "csv" } };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& arguments : reports) {
            SCOPED_TRACE(std::to_string(c.cut) + " " + arguments[0] + " " + arguments.back());
            write_file(folder / "G.DAT", whole);
            const ProgramRun before = run(arguments);
            write_file(folder / "G.DAT", whole.substr(0, whole.size() - c.cut));
            const ProgramRun result = run(arguments);
            EXPECT_EQ(result.exit_status, 0);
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
        { { "--ratings", "GAMEFILE.DAT" }, 64 },
        { { "--ratings", "GAMEFILE.DAT", "1", "2" }, 64 },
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
        EXPECT_EQ(result.screen, "");
        EXPECT_TRUE(result.error.starts_with("gamehonours: ")) << result.error;
    }
}

TEST_F(Reports, ListsAFileWithoutGamesAsAnEmptyReport)
{
    write_file(folder / "EMPTY.DAT", "");
    ProgramRun result = run({ "--list", "EMPTY.DAT", "--format", "json" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen, "[]\n");
    result = run({ "--stars", "EMPTY.DAT", "--format", "csv" });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.screen, "\"game\",\"place\",\"name\",\"team\",\"rating\"\r\n");
}
