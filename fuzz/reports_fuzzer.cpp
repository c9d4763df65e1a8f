// The reports of gamehonours on saved games made of any bytes. The first byte chooses the report
// (every game, the stars of every game, the stars of the first and last game, the ratings of the
// last game, of every game or of the first and last game, the season, the season of one team) and
// its format, and whether the file is cut short by the next two bytes' count; the rest fills the
// bytes of the games that the reports read. Whatever the bytes, JSON parses and holds one object
// per row with the values of the row, CSV reads back strictly with as many fields in every record
// as in its heading and one record per row, text is whole lines of UTF-8 without a control code,
// one per row and heading, and HTML is balanced markup of known elements whose table rows hold the
// report's, every text of the file escaped. The season's rows are those of a plain sum over the
// games, one game after another, in the season's order.
#include "ascii_case.h"
#include "fuzz_support.h"
#include "saved_game_fields.h"

#include "game_file.h"
#include "glyphs.h"
#include "players.h"
#include "reports.h"
#include "star_rating.h"
#include "star_screen.h"

#include <csv.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The team of a season of one team: one that the seeds' games have.
const std::string SEASON_TEAM = "ASH";

// The order is part of the input format: the entry point casts a number from 0 to 7 to this type,
// so moving an enumerator changes which report a kept input runs. The first four need bit 5 of the
// control byte clear, the last four need it set.
enum class Kind {
    games,
    every_star,
    named_stars,
    ratings,
    every_rating,
    named_ratings,
    season,
    team_season
};

// Prints the complaint with the output at fault and aborts, so it does not return. Callers rely on
// that: the code after a failed check goes on as if the check had held.
void fail(const char* what, const std::string& output)
{
    std::fprintf(stderr, "reports: %s\n--- output:\n%s\n---\n", what, output.c_str());
    std::abort();
}

// Each byte goes through uint8_t first, so that the upper half of the code page stays 128 to 255
// where char is signed.
std::string utf8_of(std::string_view cp437)
{
    std::string text;
    for (const char byte : cp437)
        append_utf8(text, cp437_glyph(static_cast<std::uint8_t>(byte)));
    return text;
}

// A row as the report should hold it: its texts, as UTF-8, and numbers by column name.
struct Expected {
    // The names are the JSON's keys and the CSV's headings; check_html_rows puts them in capitals
    // for the page.
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, long long>> wholes;
    // Stays false for the rows of the game list and for those made from the season's JSON, where
    // no checker then looks for a rating column.
    bool has_rating = false;
    float rating = 0;
};

struct Expectation {
    // In the order of the report, because the checkers pair rows by position.
    std::vector<Expected> rows;
    std::size_t text_lines = 0; // headings, rows and blank lines of the text format
    // The width of each CSV record, the heading included.
    std::size_t csv_fields = 0;
};

std::string team_name(
    const FieldText<TEAM_NAME_WIDTH>& part_1, const FieldText<TEAM_NAME_WIDTH>& part_2)
{
    return utf8_of(std::string(part_1.text()) + " " + std::string(part_2.text()));
}

// Reads G.DAT from the current directory, so a ScratchFolder must be alive; games count from 1.
// The players and ratings come from the program's own read_players and rate_players, so the
// expectations test what a report writes and not the rating rule. rate_players runs before the
// players are returned, since select_stars and the expected rows use the ratings.
GamePlayers rated_game(std::int16_t game)
{
    SavedGameRecord record;
    if (read_saved_game("G.DAT", game, record) != GameFileResult::ok)
        fail("the saved game cannot be read", "");
    GamePlayers players = read_players(record, false);
    rate_players(players);
    return players;
}

void expect_stars(std::int16_t game, Expectation& expectation)
{
    const Stars stars = select_stars(rated_game(game));
    for (std::size_t place = 0; place < stars.size(); ++place) {
        // An untaken place makes no row but keeps its number: with the second star missing, the
        // rows have places 1 and 3.
        if (!stars[place].taken)
            continue;
        const StarText shown = star_text(stars[place]);
        expectation.rows.push_back(
            { { { "name", utf8_of(shown.name) }, { "team", utf8_of(shown.team) } },
                { { "game", game }, { "place", static_cast<long long>(place + 1) } }, true,
                stars[place].rating });
    }
}

// N comes from the label array, and label i names statistic i. The default left_out is N, an index
// the loop does not reach, so nothing is dropped unless the caller names a statistic, as is done
// with PPG for skaters.
template <typename Entry, std::size_t N>
Expected rating_row(std::int16_t game, const char* kind, std::size_t number, const Entry& entry,
    const char* const (&labels)[N], std::size_t left_out = N)
{
    // Wrapped in a Star only so that star_text shapes the name and team as it does for the star
    // rows. The rating 0 here goes nowhere; the row takes the entry's own.
    const StarText shown = star_text(Star { true, entry.display_name, entry.team_code, 0 });
    Expected row { { { "kind", kind }, { "name", utf8_of(shown.name) },
                       { "team", utf8_of(shown.team) } },
        { { "game", game }, { "number", static_cast<long long>(number) } }, true, entry.rating };
    for (std::size_t i = 0; i < N; ++i) {
        if (i != left_out)
            row.wholes.emplace_back(labels[i], entry.statistics[i]);
    }
    return row;
}

// The ratings of one game added to those of the games before it, with a blank line between
// games in text.
void expect_ratings(std::int16_t game, Expectation& expectation)
{
    const GamePlayers players = rated_game(game);
    // Goalies come before skaters, and each group is numbered from 1 by itself.
    for (std::size_t i = 0; i < players.goalies.size(); ++i) {
        expectation.rows.push_back(
            rating_row(game, "goalie", i + 1, players.goalies[i], GOALIE_LABELS));
    }
    for (std::size_t i = 0; i < players.skaters.size(); ++i) {
        expectation.rows.push_back(
            rating_row(game, "skater", i + 1, players.skaters[i], SKATER_LABELS, skater_stat::PPG));
    }
    const std::size_t goalies = players.goalies.size();
    const std::size_t skaters = players.skaters.size();
    // Must be tested before this game's lines are added, so that the first lines of the report get
    // no blank line above them.
    if (expectation.text_lines > 0)
        ++expectation.text_lines;
    // Each group that has players adds a heading, and two groups have a blank line between them.
    // With 2 goalies and 20 skaters a game takes 3 + 21 + 1 = 25 lines, and a second game like it
    // brings the total to 25 + 1 + 25 = 51.
    expectation.text_lines += (goalies > 0 ? goalies + 1 : 0) + (skaters > 0 ? skaters + 1 : 0)
        + (goalies > 0 && skaters > 0 ? 1 : 0);
    // Game, kind, number, name and team, the skaters' figures but PPG, the goalies' but AST, the
    // rating.
    expectation.csv_fields = 5 + (skater_stat::COUNT - 1) + (goalie_stat::COUNT - 1) + 1;
}

// A player of the season, summed plainly game after game.
struct SeasonSum {
    std::string kind;
    std::string name; // UTF-8
    std::string team;
    std::string shown; // the name and team as the file has them, for their order
    long long played = 0;
    // Counts of first, second and third stars, by place less one.
    long long stars[3] = {};
    // Holds only the games with minutes, the same ones that played counts, so that the average is
    // one divided by the other. It is a double to lose less over many games.
    double rating_sum = 0;
    // Tells whether best has been set, which its value cannot: 0 or less may be a real rating.
    bool has_best = false;
    float best = 0;
    long long best_game = 0;
    // In the order of the labels, so that index i is also the statistic's index in an entry.
    std::vector<std::pair<const char*, long long>> sums;
};

// Adds one player's game to the season's sums. It must be called in the order of the games, since
// best_game keeps the first of equal ratings, and with the same placed array for all entries of
// one game.
template <typename Entry, std::size_t N>
void add_season_entry(std::map<std::string, SeasonSum>& season, std::int16_t game, const char* kind,
    const Entry& entry, const char* const (&labels)[N], std::size_t minutes, const Stars& stars,
    bool (&placed)[3])
{
    // An entry with nothing but the comma and blank for a name, and no team, makes no row of the
    // season.
    if (entry.display_name == ", " && entry.team_code.empty())
        return;
    const StarText shown = star_text(Star { true, entry.display_name, entry.team_code, 0 });
    // The zero byte keeps name and team apart, so that AB with C and A with BC are two players.
    // The kind leads, so a skater and a goalie of one name and team are summed separately.
    SeasonSum& sum = season[kind + shown.name + '\0' + shown.team];
    // The map's operator[] has just made the sum when its kind is still empty; the texts and
    // labels are filled in that once.
    if (sum.kind.empty()) {
        sum.kind = kind;
        sum.name = utf8_of(shown.name);
        sum.team = utf8_of(shown.team);
        sum.shown = shown.name + '\0' + shown.team;
        for (const char* label : labels)
            sum.sums.emplace_back(label, 0);
    }
    // A star carries no index of its player, so it is found again by name, team and rating. placed
    // gives each star to the first entry that matches, which keeps two identical entries from both
    // counting it. The ratings are compared as bytes because a NaN is not equal to itself.
    for (std::size_t place = 0; place < 3; ++place) {
        const Star& star = stars[place];
        if (!placed[place] && star.taken && star.display_name == entry.display_name
            && star.team_code == entry.team_code
            && std::memcmp(&star.rating, &entry.rating, sizeof star.rating) == 0) {
            placed[place] = true;
            ++sum.stars[place];
        }
    }
    // Without minutes the game counts neither as played nor towards the average and best, yet its
    // stars and statistics are still added.
    if (entry.statistics[minutes] > 0) {
        ++sum.played;
        sum.rating_sum += entry.rating;
        // Only a higher rating replaces the best: ratings 5, 7 and 7 in games 1 to 3 leave 7 with
        // game 2. A NaN that comes first stays, since no comparison with it holds.
        if (!sum.has_best || entry.rating > sum.best) {
            sum.has_best = true;
            sum.best = entry.rating;
            sum.best_game = game;
        }
    }
    for (std::size_t i = 0; i < N; ++i)
        sum.sums[i].second += entry.statistics[i];
}

// The season's players by kind, name and team, of the team asked for.
std::map<std::string, SeasonSum> expect_season(std::int16_t count, const std::string& team)
{
    std::map<std::string, SeasonSum> season;
    for (std::int16_t game = 1; game <= count; ++game) {
        const GamePlayers players = rated_game(game);
        const Stars stars = select_stars(players);
        // Made anew for each game and shared by both loops, so that a star is counted once in its
        // game. The skaters come first and so have the first claim.
        bool placed[3] = {};
        for (const SkaterEntry& skater : players.skaters) {
            add_season_entry(
                season, game, "skater", skater, SKATER_LABELS, skater_stat::MIN, stars, placed);
        }
        for (const GoalieEntry& goalie : players.goalies) {
            add_season_entry(
                season, game, "goalie", goalie, GOALIE_LABELS, goalie_stat::MINS, stars, placed);
        }
    }
    // The team asked for is matched without regard to the case of A to Z.
    std::erase_if(season, [&](const auto& player) {
        // An empty team keeps every player.
        return !team.empty() && !same_ignoring_case(player.second.team, team);
    });
    // Keyed again by the UTF-8 texts, because the rows of the JSON are looked up by what they say.
    // The file's own bytes stay in shown for the order.
    std::map<std::string, SeasonSum> by_text;
    for (auto& [key, sum] : season)
        by_text[sum.kind + sum.name + '\0' + sum.team] = std::move(sum);
    return by_text;
}

// Works out the rows and sizes for the reports other than the season's. The kinds that name a game
// need a count of at least 1, which the entry point sees to by returning early for a file without
// games.
Expectation expect_report(Kind kind, std::int16_t count)
{
    Expectation expectation;
    if (kind == Kind::ratings || kind == Kind::named_ratings) {
        // Named ratings ask for game 1 and the last game. With a single game both are game 1, and
        // its rows are expected twice.
        if (kind == Kind::named_ratings)
            expect_ratings(1, expectation);
        expect_ratings(count, expectation);
        return expectation;
    }
    if (kind == Kind::every_rating) {
        for (std::int16_t game = 1; game <= count; ++game)
            expect_ratings(game, expectation);
        // Without games expect_ratings has not run, so the width of the lone CSV heading is set
        // here. The text format then has no line at all.
        if (count == 0)
            expectation.csv_fields = 5 + (skater_stat::COUNT - 1) + (goalie_stat::COUNT - 1) + 1;
        return expectation;
    }
    if (kind == Kind::games) {
        GameList list;
        // The list is read only when there is a game; otherwise it stays empty and just the
        // heading is expected.
        if (count > 0 && read_game_list("G.DAT", count, list) != GameFileResult::ok)
            fail("the game list cannot be read", "");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const GameListEntry& entry = list[i];
            // The record's second team is the visiting one and its first team the home one.
            expectation.rows.push_back(
                { { { "visitors", team_name(entry.second_team_1, entry.second_team_2) },
                      { "home", team_name(entry.first_team_1, entry.first_team_2) },
                      { "description", utf8_of(entry.description.text()) } },
                    { { "game", static_cast<long long>(i + 1) } } });
        }
        // The game's number, visitors, home and description.
        expectation.csv_fields = 4;
    } else if (kind == Kind::every_star) {
        for (std::int16_t game = 1; game <= count; ++game)
            expect_stars(game, expectation);
        // The game, place, name, team and rating.
        expectation.csv_fields = 5;
    } else {
        expect_stars(1, expectation);
        expect_stars(count, expectation);
        expectation.csv_fields = 5;
    }
    // These reports have one heading over all their rows, and it is there even when no row
    // follows.
    expectation.text_lines = 1 + expectation.rows.size();
    return expectation;
}

void check_json(const std::string& output, const Expectation& expectation)
{
    nlohmann::json report;
    try {
        report = nlohmann::json::parse(output);
    } catch (const nlohmann::json::exception&) {
        fail("the JSON does not parse", output);
    }
    // The sizes are compared first, so that one index can serve both lists below.
    if (!report.is_array() || report.size() != expectation.rows.size())
        fail("the JSON holds other rows than the report's", output);
    for (std::size_t i = 0; i < report.size(); ++i) {
        const nlohmann::json& object = report[i];
        const Expected& row = expectation.rows[i];
        for (const auto& [name, text] : row.texts) {
            if (!object.contains(name) || object[name] != text)
                fail("a text of the JSON is not the row's", output);
        }
        for (const auto& [name, value] : row.wholes) {
            if (!object.contains(name) || object[name] != value)
                fail("a number of the JSON is not the row's", output);
        }
        if (!row.has_rating)
            continue;
        const nlohmann::json& rating = object["rating"];
        // JSON has no NaN or infinity, so such a rating must be null. A finite one is narrowed to
        // float before comparing: 0.1 read as a double differs from the float 0.1, but narrowed it
        // is the same.
        const bool same = std::isfinite(row.rating)
            ? rating.is_number() && static_cast<float>(rating.get<double>()) == row.rating
            : rating.is_null();
        if (!same)
            fail("a rating of the JSON is not the row's", output);
    }
}

// Passed through libcsv's data pointer: take_field gathers fields in record until take_record
// moves them into records.
struct CsvReading {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
};

void take_field(void* text, std::size_t length, void* data)
{
    // Built from the pointer and the length, so a field needs no zero at its end.
    static_cast<CsvReading*>(data)->record.emplace_back(static_cast<const char*>(text), length);
}

void take_record(int, void* data)
{
    auto* reading = static_cast<CsvReading*>(data);
    reading->records.push_back(std::move(reading->record));
    // A moved-from vector has no promised content, so it is cleared before the next record's
    // fields arrive.
    reading->record.clear();
}

void check_csv(const std::string& output, const Expectation& expectation)
{
    CsvReading reading;
    csv_parser parser;
    // With these flags libcsv rejects stray quotes, and csv_fini reports a quoted field still open
    // at the end, instead of both being let through.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        std::abort();
    // csv_parse returns how many bytes it took, and fewer than given means an error. csv_fini
    // comes after it, because it ends a last record that has no line end.
    const bool parsed
        = csv_parse(&parser, output.data(), output.size(), take_field, take_record, &reading)
            == output.size()
        && csv_fini(&parser, take_field, take_record, &reading) == 0;
    csv_free(&parser);
    if (!parsed)
        fail("the CSV does not read back strictly", output);
    // One record more than the rows, for the heading. This also makes sure that there is a front
    // record to read below.
    if (reading.records.size() != 1 + expectation.rows.size())
        fail("the CSV holds other records than the report's rows", output);
    // Once all records have the same width, a field index found in the heading is valid in each of
    // them.
    for (const std::vector<std::string>& record : reading.records) {
        if (record.size() != expectation.csv_fields)
            fail("a CSV record has another number of fields", output);
    }
    const std::vector<std::string>& heading = reading.records.front();
    for (std::size_t i = 0; i < expectation.rows.size(); ++i) {
        const std::vector<std::string>& record = reading.records[i + 1];
        for (const auto& [name, text] : expectation.rows[i].texts) {
            // Columns are found by their heading and not by position. Rows without texts, as
            // check_season passes them, are checked by number and width alone.
            for (std::size_t field = 0; field < heading.size(); ++field) {
                if (heading[field] == name && record[field] != text)
                    fail("a text of the CSV is not the row's", output);
            }
        }
    }
}

// UTF-8 without a control code but the line ends.
void check_text_bytes(const std::string& output)
{
    for (const char byte : output) {
        // Without the cast, the bytes of a multibyte character would be negative where char is
        // signed and would pass for control codes.
        if (byte != '\n' && static_cast<unsigned char>(byte) < 32)
            fail("the text holds a control code", output);
    }
    // Used as a UTF-8 check: by default dump throws when the string holds an invalid sequence.
    try {
        (void)nlohmann::json(output).dump();
    } catch (const nlohmann::json::exception&) {
        fail("the text is no UTF-8", output);
    }
}

// Compares the number of lines and not their contents. An empty output is right only when no line
// is expected.
void check_text(const std::string& output, const Expectation& expectation)
{
    check_text_bytes(output);
    if (!output.empty() && output.back() != '\n')
        fail("the text ends inside a line", output);
    if (static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'))
        != expectation.text_lines)
        fail("the text has another number of lines", output);
}

// The elements that a page holds; meta has no end, rect and line are closed in their own tag.
constexpr const char* PAGE_ELEMENTS[]
    = { "html", "head", "meta", "title", "style", "body", "h1", "figure", "figcaption", "svg",
          "text", "tspan", "rect", "line", "div", "table", "thead", "tbody", "tr", "th", "td" };

// A text between tags: no markup character but a reference's "&", of the five that the page uses.
bool plain_html_text(std::string_view text)
{
    for (std::size_t at = text.find_first_of("&>\"'"); at != std::string_view::npos;
         at = text.find_first_of("&>\"'", at + 1)) {
        if (text[at] != '&')
            return text[at] != '>';
        const std::string_view rest = text.substr(at);
        if (!rest.starts_with("&amp;") && !rest.starts_with("&lt;") && !rest.starts_with("&gt;")
            && !rest.starts_with("&quot;") && !rest.starts_with("&#39;"))
            return false;
    }
    return true;
}

std::string unescaped(std::string text)
{
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // An ampersand with no semicolon after it stays as it is. Otherwise the index jumps to the
        // semicolon and the loop steps past it: in A&amp;B that is from 1 to 5, with B next. What
        // a reference gives is not read again, so &amp;lt; becomes &lt; and not a bare bracket.
        const std::size_t end = text[at] == '&' ? text.find(';', at) : std::string::npos;
        if (end == std::string::npos) {
            plain += text[at];
            continue;
        }
        const std::string reference = text.substr(at, end + 1 - at);
        plain += reference == "&amp;" ? "&"
            : reference == "&lt;"     ? "<"
            : reference == "&gt;"     ? ">"
            : reference == "&quot;"   ? "\""
                                      : "'";
        at = end;
    }
    return plain;
}

// A tag's name and whether it ends the element, or false when the tag is no tag of the page:
// attributes are name="value" with no markup character in the value.
bool read_tag(std::string_view tag, std::string& name, bool& closing, bool& empty)
{
    closing = tag.starts_with('/');
    if (closing)
        tag.remove_prefix(1);
    // A slash counts as the tag's own end only after a blank or a closing quote. Taking it off may
    // leave one blank, which the attribute loop accepts as the end.
    empty = tag.ends_with(" /") || tag.ends_with("\"/");
    if (empty)
        tag.remove_suffix(1);
    // find gives npos for a tag without attributes, and min turns that into the whole length.
    const std::size_t name_end = std::min(tag.find(' '), tag.size());
    name = std::string(tag.substr(0, name_end));
    bool known = false;
    for (const char* element : PAGE_ELEMENTS)
        known = known || name == element;
    std::string_view attributes = tag.substr(name_end);
    // Each turn takes one attribute with its leading blank. For class="a" after a blank, the
    // equals sign is at 6 and the closing quote at 9, so the value is one character long and ten
    // characters are removed.
    while (known && !attributes.empty() && attributes != " ") {
        const std::size_t open = attributes.find("=\"");
        const std::size_t close
            = open == std::string_view::npos ? open : attributes.find('"', open + 2);
        if (attributes[0] != ' ' || close == std::string_view::npos)
            return false;
        const std::string_view value = attributes.substr(open + 2, close - open - 2);
        if (value.find_first_of("<>&'") != std::string_view::npos)
            return false;
        attributes.remove_prefix(close + 1);
    }
    // A tag cannot both close an element and be closed in itself.
    return known && !(closing && empty);
}

struct HtmlTable {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows; // the cells of each row of its body
};

// The tables' rows, one after another, are the report's, each value under its column's heading.
void check_html_rows(
    const std::string& output, const std::vector<HtmlTable>& tables, const Expectation& expectation)
{
    // Runs on across the tables, so a report split into several tables is still compared as one
    // list of rows.
    std::size_t next = 0;
    for (const HtmlTable& table : tables) {
        // Finds a value by its column's heading in capitals, best_game under BEST_GAME for
        // example, so the order of the columns is free.
        const auto cell_of = [&](const std::vector<std::string>& row, const std::string& name) {
            std::string heading = name;
            for (char& c : heading)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (std::size_t i = 0; i < table.headings.size(); ++i) {
                if (table.headings[i] == heading)
                    return row[i];
            }
            fail("the HTML has no column for a value of the row", output);
            return std::string();
        };
        for (const std::vector<std::string>& row : table.rows) {
            // Equal lengths make the index of a heading valid in the row, which cell_of depends
            // on.
            if (next == expectation.rows.size() || row.size() != table.headings.size())
                fail("the HTML holds other rows than the report's", output);
            const Expected& expected = expectation.rows[next++];
            for (const auto& [name, text] : expected.texts) {
                if (cell_of(row, name) != text)
                    fail("a text of the HTML is not the row's", output);
            }
            for (const auto& [name, value] : expected.wholes) {
                if (cell_of(row, name) != std::to_string(value))
                    fail("a number of the HTML is not the row's", output);
            }
            if (expected.has_rating && cell_of(row, "rating") != shortest_text(expected.rating))
                fail("a rating of the HTML is not the row's", output);
        }
    }
    // More rows than expected have failed inside the loop, so what is left to find here is too
    // few.
    if (next != expectation.rows.size())
        fail("the HTML holds fewer rows than the report", output);
}

// Walks the page once from tag to tag. The open elements are kept on a stack, and the cells are
// gathered into tables, which check_html_rows compares after the whole page has proved balanced.
void check_html(const std::string& output, const Expectation& expectation)
{
    check_text_bytes(output);
    const std::string doctype = "<!DOCTYPE html>\n";
    if (!output.starts_with(doctype) || !output.ends_with("</html>\n"))
        fail("the HTML is no whole page", output);
    std::vector<std::string> open;
    std::vector<HtmlTable> tables;
    std::vector<std::string> cells;
    std::string text; // since the last tag that opened an element
    // Starts behind the doctype, which read_tag would refuse.
    std::size_t at = doctype.size();
    while (at < output.size()) {
        const std::size_t tag_start = std::min(output.find('<', at), output.size());
        const std::string_view between = std::string_view(output).substr(at, tag_start - at);
        if (!plain_html_text(between))
            fail("a text of the HTML is not escaped", output);
        // Added to and not replaced, because elements without an end tag may stand inside a text.
        // Only an opening tag clears it, so at a cell's end it holds the cell's text.
        text += between;
        if (tag_start == output.size())
            break;
        const std::size_t tag_end = output.find('>', tag_start);
        std::string name;
        bool closing = false;
        bool empty = false;
        if (tag_end == std::string::npos
            || !read_tag(std::string_view(output).substr(tag_start + 1, tag_end - tag_start - 1),
                name, closing, empty))
            fail("the HTML holds a tag that the page has none of", output);
        at = tag_end + 1;
        // These have no end tag of their own: pushed on the stack, they would never be taken off.
        if (empty || name == "meta")
            continue;
        if (!closing) {
            open.push_back(name);
            text.clear();
            if (name == "table")
                tables.emplace_back();
            continue;
        }
        if (open.empty() || open.back() != name)
            fail("the HTML's elements are not balanced", output);
        open.pop_back();
        if (name == "th")
            tables.back().headings.push_back(unescaped(text));
        else if (name == "td")
            cells.push_back(unescaped(text));
        else if (name == "tr" && !cells.empty())
            tables.back().rows.push_back(std::exchange(cells, {}));
    }
    if (!open.empty())
        fail("the HTML leaves elements open", output);
    check_html_rows(output, tables, expectation);
}

// A row of the season's JSON: the sums of its player, who is then checked off.
void check_season_row(const nlohmann::json& row, const char* kind,
    std::map<std::string, SeasonSum>& season, const std::string& output)
{
    if (!row.contains("name") || !row.contains("team") || !row["name"].is_string()
        || !row["team"].is_string())
        fail("a row of the season has no player", output);
    // The key has the same form as those that expect_season builds: kind, name, a zero byte and
    // team.
    const auto found = season.find(
        kind + row["name"].get<std::string>() + '\0' + row["team"].get<std::string>());
    if (found == season.end())
        fail("a player of the season is not the season's, or is there twice",
            row.dump() + "\n" + output);
    const SeasonSum& sum = found->second;
    // A first star is worth 3 points, a second 2 and a third 1: two firsts and a third make 7.
    const long long points = 3 * sum.stars[0] + 2 * sum.stars[1] + sum.stars[2];
    bool same = row["kind"] == kind && row["played"] == sum.played && row["first"] == sum.stars[0]
        && row["second"] == sum.stars[1] && row["third"] == sum.stars[2] && row["points"] == points;
    for (const auto& [label, value] : sum.sums)
        same = same && row[label] == value;
    // With no game played there is nothing to average, and null must stand for all three values.
    if (sum.played == 0) {
        same = same && row["average"].is_null() && row["best"].is_null()
            && row["best_game"].is_null();
    } else {
        // The average may be off by 1e-5 times its size, or by 1e-5 when it is below 1: at 50 that
        // is 0.0005. The best rating is a single game's and must be exact.
        const float average = static_cast<float>(sum.rating_sum / static_cast<double>(sum.played));
        const nlohmann::json& best = row["best"];
        const nlohmann::json& shown = row["average"];
        // The program adds the ratings in runs of games: the last digits may differ.
        same = same && row["best_game"] == sum.best_game
            && (std::isfinite(sum.best)
                    ? best.is_number() && static_cast<float>(best.get<double>()) == sum.best
                    : best.is_null())
            && (std::isfinite(average) ? shown.is_number()
                        && std::fabs(shown.get<double>() - average)
                            <= 1e-5 * std::max(1.0, std::fabs(double { average }))
                                       : true);
    }
    if (!same)
        fail("a row of the season is not its player's sums", output);
    season.erase(found);
}

// The players of one kind are ordered by points, then by average (none last), then by name and
// team as the file has them.
void check_season_order(const nlohmann::json& rows, const std::map<std::string, SeasonSum>& all,
    const char* kind, const std::string& output)
{
    // Comparing neighbours is enough to prove the whole order. A list of one row or none passes.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const nlohmann::json& a = rows[i - 1];
        const nlohmann::json& b = rows[i];
        // A later key counts only when the earlier ones are equal, so each difference settles its
        // pair and ends the turn.
        if (a["points"] != b["points"]) {
            if (a["points"] < b["points"])
                fail("the season is not in the order of points", output);
            continue;
        }
        // One null average against a number decides the pair; two nulls go on to the names.
        if (a["average"].is_null() != b["average"].is_null()) {
            if (a["average"].is_null())
                fail("a player without games comes before one with", output);
            continue;
        }
        if (!a["average"].is_null() && a["average"] != b["average"]) {
            if (a["average"] < b["average"])
                fail("the season is not in the order of averages", output);
            continue;
        }
        const auto shown = [&](const nlohmann::json& row) {
            // The lookup cannot miss, since check_season_row has already found each of these rows.
            // It turns the UTF-8 texts back into the file's bytes, whose order can differ.
            return all
                .at(kind + row["name"].get<std::string>() + '\0' + row["team"].get<std::string>())
                .shown;
        };
        const std::string shown_a = shown(a);
        const std::string shown_b = shown(b);
        // Bytes are compared unsigned, so an accented letter of code page 437 comes after Z and
        // not before A. The zero byte between name and team puts a shorter name before a longer
        // one that begins with it.
        if (!std::lexicographical_compare(
                shown_a.begin(), shown_a.end(), shown_b.begin(), shown_b.end(), [](char x, char y) {
                    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                }))
            fail("the season is not in the order of names", output);
    }
}

// The season's rows in the order of its JSON, which check_season has checked: as the HTML's
// tables should hold them.
Expectation season_rows_of_json(const std::string& json)
{
    Expectation expectation;
    const nlohmann::json report = nlohmann::json::parse(json);
    // Skaters before goalies, as the tables must follow one another on the page.
    for (const char* kind : { "skaters", "goalies" }) {
        for (const nlohmann::json& row : report[kind]) {
            Expected& expected = expectation.rows.emplace_back();
            for (const char* text : { "kind", "name", "team" })
                expected.texts.emplace_back(text, row[text].get<std::string>());
            for (const auto& [name, value] : row.items()) {
                // Leaves out nulls and numbers with a fraction, so a usual average or best rating
                // is not compared on the page.
                if (value.is_number_integer())
                    expected.wholes.emplace_back(name, value.get<long long>());
            }
        }
    }
    return expectation;
}

void check_season(
    ReportFormat format, const std::string& output, const std::map<std::string, SeasonSum>& season)
{
    std::size_t skaters = 0;
    for (const auto& player : season)
        skaters += player.second.kind == "skater" ? 1 : 0;
    // A season holds just the two kinds, so those who are no skaters are goalies.
    const std::size_t goalies = season.size() - skaters;
    if (format == ReportFormat::json) {
        nlohmann::json report;
        try {
            report = nlohmann::json::parse(output);
        } catch (const nlohmann::json::exception&) {
            fail("the season's JSON does not parse", output);
        }
        // The size is tested before the names, because operator[] on an object that is not const
        // adds a missing key.
        if (!report.is_object() || report.size() != 2 || !report["skaters"].is_array()
            || !report["goalies"].is_array())
            fail("the season's JSON is not its two arrays", output);
        // A copy, because check_season_row erases each player it has seen, while
        // check_season_order needs the full season. What remains at the end was missing from the
        // report.
        std::map<std::string, SeasonSum> left = season;
        for (const char* kind : { "skater", "goalie" }) {
            const nlohmann::json& rows = report[std::string(kind) + "s"];
            for (const nlohmann::json& row : rows)
                check_season_row(row, kind, left, output);
            check_season_order(rows, season, kind, output);
        }
        if (!left.empty())
            fail("a player of the season is missing", output);
        return;
    }
    Expectation expectation;
    // Rows without texts or numbers: for CSV and text only the counts are compared.
    expectation.rows.resize(season.size());
    // The 11 are kind, name, team, played, first, second, third, points, average, best and
    // best_game. Unlike in the ratings, all the skaters' figures are counted; the goalies' are
    // again one fewer.
    expectation.csv_fields = 11 + skater_stat::COUNT + (goalie_stat::COUNT - 1);
    // A heading for each kind that has players, and a blank line between two kinds: 20 skaters and
    // 2 goalies make 21 + 3 + 1 = 25 lines.
    expectation.text_lines = (skaters > 0 ? skaters + 1 : 0) + (goalies > 0 ? goalies + 1 : 0)
        + (skaters > 0 && goalies > 0 ? 1 : 0);
    if (format == ReportFormat::csv)
        check_csv(output, expectation);
    else
        check_text(output, expectation);
}

// Runs the report with its output and messages caught.
int run_report(
    Kind kind, std::int16_t count, ReportFormat format, std::string& output, std::string& messages)
{
    char* output_bytes = nullptr;
    std::size_t output_size = 0;
    char* message_bytes = nullptr;
    std::size_t message_size = 0;
    std::FILE* output_stream = open_memstream(&output_bytes, &output_size);
    std::FILE* message_stream = open_memstream(&message_bytes, &message_size);
    if (output_stream == nullptr || message_stream == nullptr)
        std::abort();
    direct_reports(output_stream, message_stream);
    // The reports take game numbers as text, in the form they are typed.
    const std::string last = std::to_string(count);
    ReportResult status = ReportResult::done;
    switch (kind) {
    case Kind::games:
        status = report_games("G.DAT", format);
        break;
    case Kind::every_star:
        status = report_stars("G.DAT", {}, format);
        break;
    case Kind::named_stars:
        status = report_stars("G.DAT", { "1", last }, format);
        break;
    case Kind::ratings:
        status = report_ratings("G.DAT", { last }, format);
        break;
    case Kind::every_rating:
        status = report_ratings("G.DAT", {}, format);
        break;
    case Kind::named_ratings:
        status = report_ratings("G.DAT", { "1", last }, format);
        break;
    case Kind::season:
        status = report_season("G.DAT", format);
        break;
    case Kind::team_season:
        status = report_season("G.DAT", format, SEASON_TEAM);
        break;
    }
    // Set back before the streams are closed, so that the reports are not left with closed ones.
    direct_reports(stdout, stderr);
    std::fclose(output_stream);
    std::fclose(message_stream);
    // Read only after fclose, which completes the buffers and their sizes. The lengths are passed
    // on so that a zero byte in the output is kept for the checks.
    output.assign(output_bytes, output_size);
    messages.assign(message_bytes, message_size);
    std::free(output_bytes);
    std::free(message_bytes);
    return static_cast<int>(status);
}

}

// Builds G.DAT from the input, runs the chosen report and compares its status, messages and output
// with what the same file should give. A file without games takes a path of its own when the
// report names games, and the season is checked against its sums instead of an Expectation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One control byte and the two bytes of the cut's length must be there, even when no cut is
    // made.
    if (size < 3)
        return 0;
    // Bit 5 chooses among the later reports, so that inputs found before they were added keep
    // their meaning.
    const auto kind = static_cast<Kind>((data[0] & 3) | ((data[0] >> 5) & 1) << 2);
    // Bits 2 and 3 choose the format. A control byte of 0x25 has 1 in its low bits, 1 here and bit
    // 5 set, which gives kind 1 + 4 = 5, the named ratings, as CSV from an uncut file.
    const int format_bits = (data[0] >> 2) & 3;
    const ReportFormat format = format_bits == 0 ? ReportFormat::text
        : format_bits == 1                       ? ReportFormat::csv
        : format_bits == 2                       ? ReportFormat::json
                                                 : ReportFormat::html;
    std::string file
        = records_of_fields(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
    // The length is low byte first, and the added 1 makes sure that something goes: 0x10 and 0x27
    // give 10000, so 10001 bytes are cut if a record is longer than 10000. At most one record's
    // length is removed.
    if ((data[0] & 16) != 0)
        file.resize(file.size() - (data[1] | data[2] << 8) % RECORD_SIZE - 1);
    ScratchFolder folder;
    folder.write("G.DAT", file);
    // Counted from the size after the cut, so that expectations cover the same games as the file.
    const std::int16_t count = games_in_size(file.size());

    std::string output;
    std::string messages;
    const int status = run_report(kind, count, format, output, messages);
    // A cut file may draw a warning about its partial game. It is expected in front of any other
    // message, on a line of its own.
    std::string warning = partial_game_warning("G.DAT", file.size());
    if (!warning.empty())
        warning += '\n';
    const bool names_games
        = kind == Kind::named_stars || kind == Kind::ratings || kind == Kind::named_ratings;
    if (count == 0 && names_games) {
        // Ratings ask for the last game, which is number 0 here; the other two name game 1 first
        // and are refused there.
        const std::string refused = kind == Kind::ratings ? "0" : "1";
        if (status != 1 || !output.empty()
            || messages
                != warning + "gamehonours: G.DAT: no game " + refused
                    + "; the file holds no games\n")
            fail("a game of a file without games was not refused", output + messages);
        return 0;
    }
    if (status != 0 || messages != warning)
        fail("the report failed or said more than the warning", output + messages);

    if (kind == Kind::season || kind == Kind::team_season) {
        const std::map<std::string, SeasonSum> season
            = expect_season(count, kind == Kind::season ? "" : SEASON_TEAM);
        // Text, CSV and JSON can be compared with the sums directly; the page needs the rows'
        // order, which the sums do not hold.
        if (format != ReportFormat::html) {
            check_season(format, output, season);
            return 0;
        }
        // The page's rows are checked against the JSON's, once those are checked against the sums.
        std::string json;
        if (run_report(kind, count, ReportFormat::json, json, messages) != 0)
            fail("the season's JSON failed where its page did not", json + messages);
        // Comes before check_html, because season_rows_of_json takes the JSON's rows and keys as
        // given.
        check_season(ReportFormat::json, json, season);
        check_html(output, season_rows_of_json(json));
        return 0;
    }
    const Expectation expectation = expect_report(kind, count);
    if (format == ReportFormat::json)
        check_json(output, expectation);
    else if (format == ReportFormat::csv)
        check_csv(output, expectation);
    else if (format == ReportFormat::html)
        check_html(output, expectation);
    else
        check_text(output, expectation);
    return 0;
}
