// The reports of gamehonours on saved games made of any bytes. The first byte chooses the report
// (every game, the stars of every game, the stars of the first and last game, the ratings of the
// last game) and its format, and whether the file is cut short by the next two bytes' count; the
// rest fills the bytes of the games that the reports read. Whatever the bytes, JSON parses and
// holds one object per row with the values of the row, CSV reads back strictly with as many fields
// in every record as in its heading and one record per row, text is whole lines of UTF-8
// without a control code, one per row and heading, and HTML is balanced markup of known elements
// whose table rows hold the report's, every text of the file escaped.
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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

enum class Kind { games, every_star, named_stars, ratings };

void fail(const char* what, const std::string& output)
{
    std::fprintf(stderr, "reports: %s\n--- output:\n%s\n---\n", what, output.c_str());
    std::abort();
}

std::string utf8_of(std::string_view cp437)
{
    std::string text;
    for (const char byte : cp437)
        append_utf8(text, cp437_glyph(static_cast<std::uint8_t>(byte)));
    return text;
}

// A row as the report should hold it: its texts, as UTF-8, and numbers by column name.
struct Expected {
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, long long>> wholes;
    bool has_rating = false;
    float rating = 0;
};

struct Expectation {
    std::vector<Expected> rows;
    std::size_t text_lines = 0; // headings, rows and blank lines of the text format
    std::size_t csv_fields = 0;
};

std::string team_name(
    const FieldText<TEAM_NAME_WIDTH>& part_1, const FieldText<TEAM_NAME_WIDTH>& part_2)
{
    return utf8_of(std::string(part_1.text()) + " " + std::string(part_2.text()));
}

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
        if (!stars[place].taken)
            continue;
        const StarText shown = star_text(stars[place]);
        expectation.rows.push_back(
            { { { "name", utf8_of(shown.name) }, { "team", utf8_of(shown.team) } },
                { { "game", game }, { "place", static_cast<long long>(place + 1) } }, true,
                stars[place].rating });
    }
}

template <typename Entry, std::size_t N>
Expected rating_row(const char* kind, std::size_t number, const Entry& entry,
    const char* const (&labels)[N], std::size_t left_out = N)
{
    const StarText shown = star_text(Star { true, entry.display_name, entry.team_code, 0 });
    Expected row { { { "kind", kind }, { "name", utf8_of(shown.name) },
                       { "team", utf8_of(shown.team) } },
        { { "number", static_cast<long long>(number) } }, true, entry.rating };
    for (std::size_t i = 0; i < N; ++i) {
        if (i != left_out)
            row.wholes.emplace_back(labels[i], entry.statistics[i]);
    }
    return row;
}

Expectation expect_ratings(std::int16_t game)
{
    const GamePlayers players = rated_game(game);
    Expectation expectation;
    for (std::size_t i = 0; i < players.goalies.size(); ++i)
        expectation.rows.push_back(rating_row("goalie", i + 1, players.goalies[i], GOALIE_LABELS));
    for (std::size_t i = 0; i < players.skaters.size(); ++i) {
        expectation.rows.push_back(
            rating_row("skater", i + 1, players.skaters[i], SKATER_LABELS, skater_stat::PPG));
    }
    const std::size_t goalies = players.goalies.size();
    const std::size_t skaters = players.skaters.size();
    expectation.text_lines = (goalies > 0 ? goalies + 1 : 0) + (skaters > 0 ? skaters + 1 : 0)
        + (goalies > 0 && skaters > 0 ? 1 : 0);
    // Kind, number, name and team, the skaters' figures but PPG, the goalies' but AST, the rating.
    expectation.csv_fields = 4 + (skater_stat::COUNT - 1) + (goalie_stat::COUNT - 1) + 1;
    return expectation;
}

Expectation expect_report(Kind kind, std::int16_t count)
{
    Expectation expectation;
    if (kind == Kind::ratings)
        return expect_ratings(count);
    if (kind == Kind::games) {
        std::vector<GameListEntry> list;
        if (count > 0 && read_game_list("G.DAT", count, list) != GameFileResult::ok)
            fail("the game list cannot be read", "");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const GameListEntry& entry = list[i];
            expectation.rows.push_back(
                { { { "visitors", team_name(entry.second_team_1, entry.second_team_2) },
                      { "home", team_name(entry.first_team_1, entry.first_team_2) },
                      { "description", utf8_of(entry.description.text()) } },
                    { { "game", static_cast<long long>(i + 1) } } });
        }
        expectation.csv_fields = 4;
    } else if (kind == Kind::every_star) {
        for (std::int16_t game = 1; game <= count; ++game)
            expect_stars(game, expectation);
        expectation.csv_fields = 5;
    } else {
        expect_stars(1, expectation);
        expect_stars(count, expectation);
        expectation.csv_fields = 5;
    }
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
        const bool same = std::isfinite(row.rating)
            ? rating.is_number() && static_cast<float>(rating.get<double>()) == row.rating
            : rating.is_null();
        if (!same)
            fail("a rating of the JSON is not the row's", output);
    }
}

struct CsvReading {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
};

void take_field(void* text, std::size_t length, void* data)
{
    static_cast<CsvReading*>(data)->record.emplace_back(static_cast<const char*>(text), length);
}

void take_record(int, void* data)
{
    auto* reading = static_cast<CsvReading*>(data);
    reading->records.push_back(std::move(reading->record));
    reading->record.clear();
}

void check_csv(const std::string& output, const Expectation& expectation)
{
    CsvReading reading;
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        std::abort();
    const bool parsed
        = csv_parse(&parser, output.data(), output.size(), take_field, take_record, &reading)
            == output.size()
        && csv_fini(&parser, take_field, take_record, &reading) == 0;
    csv_free(&parser);
    if (!parsed)
        fail("the CSV does not read back strictly", output);
    if (reading.records.size() != 1 + expectation.rows.size())
        fail("the CSV holds other records than the report's rows", output);
    for (const std::vector<std::string>& record : reading.records) {
        if (record.size() != expectation.csv_fields)
            fail("a CSV record has another number of fields", output);
    }
    const std::vector<std::string>& heading = reading.records.front();
    for (std::size_t i = 0; i < expectation.rows.size(); ++i) {
        const std::vector<std::string>& record = reading.records[i + 1];
        for (const auto& [name, text] : expectation.rows[i].texts) {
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
        if (byte != '\n' && static_cast<unsigned char>(byte) < 32)
            fail("the text holds a control code", output);
    }
    try {
        (void)nlohmann::json(output).dump();
    } catch (const nlohmann::json::exception&) {
        fail("the text is no UTF-8", output);
    }
}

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
    empty = tag.ends_with(" /") || tag.ends_with("\"/");
    if (empty)
        tag.remove_suffix(1);
    const std::size_t name_end = std::min(tag.find(' '), tag.size());
    name = std::string(tag.substr(0, name_end));
    bool known = false;
    for (const char* element : PAGE_ELEMENTS)
        known = known || name == element;
    std::string_view attributes = tag.substr(name_end);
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
    std::size_t next = 0;
    for (const HtmlTable& table : tables) {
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
    if (next != expectation.rows.size())
        fail("the HTML holds fewer rows than the report", output);
}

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
    std::size_t at = doctype.size();
    while (at < output.size()) {
        const std::size_t tag_start = std::min(output.find('<', at), output.size());
        const std::string_view between = std::string_view(output).substr(at, tag_start - at);
        if (!plain_html_text(between))
            fail("a text of the HTML is not escaped", output);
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
        status = report_ratings("G.DAT", last, format);
        break;
    }
    direct_reports(stdout, stderr);
    std::fclose(output_stream);
    std::fclose(message_stream);
    output.assign(output_bytes, output_size);
    messages.assign(message_bytes, message_size);
    std::free(output_bytes);
    std::free(message_bytes);
    return static_cast<int>(status);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const auto kind = static_cast<Kind>(data[0] & 3);
    const int format_bits = (data[0] >> 2) & 3;
    const ReportFormat format = format_bits == 0 ? ReportFormat::text
        : format_bits == 1                       ? ReportFormat::csv
        : format_bits == 2                       ? ReportFormat::json
                                                 : ReportFormat::html;
    std::string file
        = records_of_fields(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
    if ((data[0] & 16) != 0)
        file.resize(file.size() - (data[1] | data[2] << 8) % RECORD_SIZE - 1);
    ScratchFolder folder;
    folder.write("G.DAT", file);
    const std::int16_t count = games_in_size(file.size());

    std::string output;
    std::string messages;
    const int status = run_report(kind, count, format, output, messages);
    std::string warning = partial_game_warning("G.DAT", file.size());
    if (!warning.empty())
        warning += '\n';
    if (count == 0 && (kind == Kind::named_stars || kind == Kind::ratings)) {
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
