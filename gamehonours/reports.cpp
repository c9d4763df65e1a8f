// The reports of gamehonours: what the list, the stars and the ratings show, as tables
// (table_writer.h), whose texts are those of the saved-game file in code page 437.
//
// The stars of every game are worked out from runs of whole records, rated by the threads that
// read them (record_reader.h) and written in the order of the games, so that even a file of 32,767
// games is rated in a few megabytes.
#include "reports.h"

#include "dialogue.h"
#include "files.h"
#include "game_file.h"
#include "html_page.h"
#include "players.h"
#include "record_reader.h"
#include "star_rating.h"
#include "star_screen.h"
#include "system_error.h"
#include "table_writer.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// Where the reports go: standard output and standard error, unless a test or a fuzz target says
// otherwise.
std::FILE* report_output = stdout;
std::FILE* report_messages = stderr;

bool flush_output() { return std::fflush(report_output) == 0 && !std::ferror(report_output); }

// Writes what the report keeps back, and makes sure that all of it went out.
ReportResult finish_report(TableWriter& report)
{
    if (!report.finish()) {
        const std::string reason = last_system_error_text();
        std::fprintf(report_messages, "gamehonours: cannot write the output: %s\n", reason.c_str());
        return ReportResult::failed;
    }
    return ReportResult::done;
}

// What is written stays; JSON kept back is dropped.
ReportResult file_failure(const std::string& file, const std::string& reason)
{
    flush_output();
    std::fprintf(
        report_messages, "gamehonours: %s cannot be read: %s\n", file.c_str(), reason.c_str());
    return ReportResult::failed;
}

ReportResult read_failure(const std::string& file, SystemError error)
{
    return file_failure(file,
        error == FILE_ENDED_EARLY ? "it became shorter while it was read"
                                  : system_error_text(error));
}

// The saved-game file of a report, open for reading, and its size when it was opened.
struct ReportFile {
    FileHandle handle;
    std::uint64_t size = 0;
};

// Opens the file that FILE names, says on standard error when its last game is cut short or bytes
// after the last game are not read, and returns ReportResult::done; or reports why it cannot be
// read.
ReportResult open_report_file(const std::string& file, ReportFile& opened)
{
    const std::string path = file_system_path(command_line_game_path(file));
    FileFailure failure;
    const FileOpen result = open_regular_file(path, FileAccess::read, opened.handle, &failure);
    // A request to end is no failure of the file: main gives its status.
    if (result == FileOpen::interrupted)
        return ReportResult::failed;
    if (result != FileOpen::opened)
        return file_failure(file, failure_text(failure));
    const long long size = file_size(opened.handle.get());
    if (size < 0)
        return read_failure(file, last_system_error());
    opened.size = static_cast<std::uint64_t>(size);
    const std::string warning = partial_game_warning(file, opened.size);
    if (!warning.empty())
        std::fprintf(report_messages, "%s\n", warning.c_str());
    return ReportResult::done;
}

// Every game named has to be in the file: 1 to count. The names are whole numbers.
ReportResult check_games(const std::string& file, const std::vector<std::string>& games,
    std::int16_t count, std::vector<std::int16_t>& numbers)
{
    for (const std::string& game : games) {
        int number = 0;
        const bool whole = parse_whole_number(game, number);
        assert(whole);
        if (!whole || number < 1 || number > count) {
            flush_output();
            if (count == 0) {
                std::fprintf(report_messages,
                    "gamehonours: %s: no game %s; the file holds no games\n", file.c_str(),
                    game.c_str());
            } else {
                std::fprintf(report_messages,
                    "gamehonours: %s: no game %s; the file holds games 1 to %d\n", file.c_str(),
                    game.c_str(), count);
            }
            return ReportResult::failed;
        }
        numbers.push_back(static_cast<std::int16_t>(number));
    }
    return ReportResult::done;
}

// A team as the list shows it: its two name texts with a blank between.
std::string team_name(
    const FieldText<TEAM_NAME_WIDTH>& part_1, const FieldText<TEAM_NAME_WIDTH>& part_2)
{
    return std::string(part_1.text()) + " " + std::string(part_2.text());
}

const std::vector<Column> LIST_COLUMNS
    = { { "game", true }, { "visitors", false }, { "home", false }, { "description", false } };

Row list_row(int game, const GameListEntry& entry)
{
    return { whole_cell(game), text_cell(team_name(entry.second_team_1, entry.second_team_2)),
        text_cell(team_name(entry.first_team_1, entry.first_team_2)),
        text_cell(entry.description.text()) };
}

const std::vector<Column> STAR_COLUMNS = { { "game", true }, { "place", true }, { "name", false },
    { "team", false }, { "rating", true } };

// The stars of every game go out as they are worked out, so their columns are as wide as the
// widest value can be: a name shown is at most two names of 15 and ", " and two characters of a
// team code of five.
TextLayout star_layout()
{
    TextLayout layout = heading_layout(STAR_COLUMNS);
    layout.widths = { 5, 5, 34, 4, 9 };
    return layout;
}

Stars game_stars(const std::uint8_t* record)
{
    GamePlayers players = read_players(record, false);
    rate_players(players);
    return select_stars(players);
}

// The stars of one game, first star first; a place that nobody took is left out.
std::string stars_output(const TableWriter& report, int game, const std::uint8_t* record)
{
    const Stars stars = game_stars(record);
    std::string output;
    for (std::size_t place = 0; place < stars.size(); ++place) {
        if (!stars[place].taken)
            continue;
        const StarText shown = star_text(stars[place]);
        const Row row = { whole_cell(game), whole_cell(static_cast<long long>(place + 1)),
            text_cell(shown.name), text_cell(shown.team), decimal_cell(stars[place].rating) };
        output += report.row(row);
    }
    return output;
}

// Games are rated in runs of this many whole records, each run read with one system call.
constexpr int RECORDS_PER_RUN = 16;
// How many threads rate the games side by side: one per core, up to this many.
constexpr int MAX_STAR_READERS = 8;
// Fewer games than this per thread, and starting it costs more than it saves.
constexpr int GAMES_PER_READER = 512;

// The stars of games 1 to count of a file already open, of `size` bytes; on a failure `error`
// says why.
GameFileResult rate_every_game(
    int descriptor, std::uint64_t size, std::int16_t count, TableWriter& report, SystemError& error)
{
    const RecordReading reading { read_from(descriptor), size, count, RECORD_SIZE, RECORDS_PER_RUN,
        record_readers(count, GAMES_PER_READER, MAX_STAR_READERS), -1, {} };
    return read_record_runs<std::string>(
        reading,
        [&](const RecordRun& records, std::string& text) {
            for (int g = 0; g < records.count; ++g)
                text += stars_output(report, records.first + g + 1, records.record(g));
        },
        [&](std::string&& text) { report.put(std::move(text)); }, error);
}

// A page's chart of stars shows those of this many games at most.
constexpr std::size_t CHARTED_GAMES = 20;

// A bar for each star taken, labelled with the place, and the game when `game` is above 0.
void add_star_bars(BarChart& chart, int game, const Stars& stars)
{
    for (std::size_t place = 0; place < stars.size(); ++place) {
        if (!stars[place].taken)
            continue;
        const StarText shown = star_text(stars[place]);
        const std::string star = std::to_string(place + 1);
        const std::string label
            = game > 0 ? "Game " + std::to_string(game) + ", star " + star : "Star " + star;
        chart.bars.push_back(
            { label + ": " + shown.name + " (" + shown.team + ")", stars[place].rating });
    }
}

// The stars page: a chart of the stars of the first CHARTED_GAMES games, read here, before the
// tables, from the file already open.
ReportResult start_stars_page(const std::string& file, int descriptor,
    const std::vector<std::int16_t>& games, TableWriter& report)
{
    BarChart chart { games.size() > CHARTED_GAMES
            ? "The stars of the first " + std::to_string(CHARTED_GAMES)
                + " games listed, and their ratings"
            : "The stars of the games listed, and their ratings",
        {} };
    SavedGameRecord record;
    for (std::size_t i = 0; i < games.size() && i < CHARTED_GAMES; ++i) {
        SystemError error = FILE_ENDED_EARLY;
        if (read_game_at(descriptor, games[i], record, &error) != GameFileResult::ok)
            return read_failure(file, error);
        add_star_bars(chart, games[i], game_stars(record.bytes.data()));
    }
    report.set_page(html_page_start("Three stars", { chart }), html_page_end());
    return ReportResult::done;
}

ReportResult report_named_stars(
    const std::string& file, const std::vector<std::string>& games, TableWriter& report)
{
    ReportFile opened;
    if (open_report_file(file, opened) != ReportResult::done)
        return ReportResult::failed;
    std::vector<std::int16_t> numbers;
    if (check_games(file, games, games_in_size(opened.size), numbers) != ReportResult::done)
        return ReportResult::failed;
    if (report.format() == ReportFormat::html
        && start_stars_page(file, opened.handle.get(), numbers, report) != ReportResult::done)
        return ReportResult::failed;
    report.put_heading();
    SavedGameRecord record;
    for (const std::int16_t game : numbers) {
        SystemError error = FILE_ENDED_EARLY;
        if (read_game_at(opened.handle.get(), game, record, &error) != GameFileResult::ok)
            return read_failure(file, error);
        report.put(stars_output(report, game, record.bytes.data()));
    }
    return finish_report(report);
}

// The ratings' columns: the skaters' figures that the rating takes (all but PPG), then the
// goalies' that the skaters lack.
std::vector<Column> rating_columns()
{
    std::vector<Column> columns
        = { { "kind", false }, { "number", true }, { "name", false }, { "team", false } };
    for (std::size_t i = 0; i < skater_stat::COUNT; ++i) {
        if (i != skater_stat::PPG)
            columns.push_back({ SKATER_LABELS[i], true });
    }
    for (const char* label : GOALIE_LABELS) {
        const bool shared = std::any_of(columns.begin(), columns.end(),
            [&](const Column& column) { return std::strcmp(column.name, label) == 0; });
        if (!shared)
            columns.push_back({ label, true });
    }
    columns.push_back({ "rating", true });
    return columns;
}

const std::vector<Column> RATING_COLUMNS = rating_columns();

std::size_t rating_column(const char* name)
{
    for (std::size_t i = 0; i < RATING_COLUMNS.size(); ++i) {
        if (std::strcmp(RATING_COLUMNS[i].name, name) == 0)
            return i;
    }
    assert(false);
    return 0;
}

template <typename Entry, std::size_t N>
Row rating_row(const char* kind, std::size_t number, const Entry& entry,
    const char* const (&labels)[N], std::size_t left_out = N)
{
    Row row(RATING_COLUMNS.size());
    const StarText shown = star_text(Star { true, entry.display_name, entry.team_code, 0 });
    row[0] = text_cell(kind);
    row[1] = whole_cell(static_cast<long long>(number));
    row[2] = text_cell(shown.name);
    row[3] = text_cell(shown.team);
    for (std::size_t i = 0; i < N; ++i) {
        if (i != left_out)
            row[rating_column(labels[i])] = whole_cell(entry.statistics[i]);
    }
    row.back() = decimal_cell(entry.rating);
    return row;
}

// The text format shows the goalies and the skaters as two tables, each with its own figures.
void emit_rating_tables(
    TableWriter& report, const std::vector<Row>& goalies, const std::vector<Row>& skaters)
{
    bool first = true;
    for (const std::vector<Row>* rows : { &goalies, &skaters }) {
        if (rows->empty())
            continue;
        if (!first && report.format() == ReportFormat::text)
            report.put("\n");
        first = false;
        report.set_layout(fitted_layout(RATING_COLUMNS, *rows));
        report.put_heading();
        report.put_rows(*rows);
    }
}

} // namespace

bool parse_report_format(std::string_view name, ReportFormat& format)
{
    return parse_table_format(name, format);
}

GamePath command_line_game_path(std::string_view file)
{
    const std::size_t separator = file.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return make_game_path("", file);
    const std::size_t directory_length = separator == 0 ? 1 : separator;
    return make_game_path(file.substr(0, directory_length), file.substr(separator + 1));
}

std::string rating_text(float rating) { return shortest_text(rating); }

void direct_reports(std::FILE* output_to, std::FILE* messages_to)
{
    report_output = output_to;
    report_messages = messages_to;
}

std::string partial_game_warning(const std::string& file, std::uint64_t size)
{
    const std::int16_t count = games_in_size(size);
    const std::uint64_t counted = std::uint64_t { static_cast<std::uint16_t>(count) } * RECORD_SIZE;
    if (counted > size) {
        return "gamehonours: " + file + ": game " + std::to_string(count)
            + " is cut short by the end of the file; its last " + std::to_string(counted - size)
            + " bytes are missing and read as zeros";
    }
    if (counted == size)
        return "";
    return "gamehonours: " + file + ": its last " + std::to_string(size - counted)
        + " bytes are not read: "
        + (count == MAX_GAMES ? "a file holds at most " + std::to_string(MAX_GAMES) + " games"
                              : "too few for a game of " + std::to_string(RECORD_SIZE) + " bytes");
}

ReportResult report_games(const std::string& file, ReportFormat format)
{
    ReportFile opened;
    if (open_report_file(file, opened) != ReportResult::done)
        return ReportResult::failed;
    const std::int16_t count = games_in_size(opened.size);
    std::vector<GameListEntry> list;
    SystemError error = FILE_ENDED_EARLY;
    if (count > 0
        && read_list_entries(
               opened.handle.get(), opened.size, count, list_readers(count), list, &error)
            != GameFileResult::ok)
        return read_failure(file, error);
    opened.handle.close();
    std::vector<Row> rows;
    rows.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        rows.push_back(list_row(static_cast<int>(i + 1), list[i]));
    list = {};
    TableWriter report(format, LIST_COLUMNS,
        rows.empty() ? heading_layout(LIST_COLUMNS) : fitted_layout(LIST_COLUMNS, rows),
        report_output);
    if (format == ReportFormat::html)
        report.set_page(html_page_start("Games", {}), html_page_end());
    report.put_heading();
    report.put_rows(rows);
    return finish_report(report);
}

ReportResult report_stars(
    const std::string& file, const std::vector<std::string>& games, ReportFormat format)
{
    TableWriter report(format, STAR_COLUMNS, star_layout(), report_output);
    if (!games.empty())
        return report_named_stars(file, games, report);
    ReportFile opened;
    if (open_report_file(file, opened) != ReportResult::done)
        return ReportResult::failed;
    return report_every_star(file, opened.handle.get(), opened.size, format);
}

ReportResult report_every_star(
    const std::string& file, int descriptor, std::uint64_t size, ReportFormat format)
{
    TableWriter report(format, STAR_COLUMNS, star_layout(), report_output);
    if (format == ReportFormat::html) {
        std::vector<std::int16_t> games;
        for (int game = 1; game <= games_in_size(size); ++game)
            games.push_back(static_cast<std::int16_t>(game));
        if (start_stars_page(file, descriptor, games, report) != ReportResult::done)
            return ReportResult::failed;
    }
    report.put_heading();
    SystemError error = FILE_ENDED_EARLY;
    if (rate_every_game(descriptor, size, games_in_size(size), report, error) != GameFileResult::ok)
        return read_failure(file, error);
    return finish_report(report);
}

ReportResult report_ratings(const std::string& file, const std::string& game, ReportFormat format)
{
    ReportFile opened;
    if (open_report_file(file, opened) != ReportResult::done)
        return ReportResult::failed;
    std::vector<std::int16_t> numbers;
    if (check_games(file, { game }, games_in_size(opened.size), numbers) != ReportResult::done)
        return ReportResult::failed;
    SavedGameRecord record;
    SystemError error = FILE_ENDED_EARLY;
    if (read_game_at(opened.handle.get(), numbers.front(), record, &error) != GameFileResult::ok)
        return read_failure(file, error);
    opened.handle.close();
    GamePlayers players = read_players(record, false);
    rate_players(players);

    std::vector<Row> goalies;
    for (std::size_t i = 0; i < players.goalies.size(); ++i)
        goalies.push_back(rating_row("goalie", i + 1, players.goalies[i], GOALIE_LABELS));
    std::vector<Row> skaters;
    for (std::size_t i = 0; i < players.skaters.size(); ++i) {
        skaters.push_back(
            rating_row("skater", i + 1, players.skaters[i], SKATER_LABELS, skater_stat::PPG));
    }
    TableWriter report(format, RATING_COLUMNS, {}, report_output);
    if (format == ReportFormat::html) {
        BarChart chart { "The game's stars and their ratings", {} };
        add_star_bars(chart, 0, select_stars(players));
        report.set_page(
            html_page_start("Ratings of game " + std::to_string(numbers.front()), { chart }),
            html_page_end());
    }
    if (format == ReportFormat::text || format == ReportFormat::html) {
        emit_rating_tables(report, goalies, skaters);
    } else {
        report.put_heading();
        report.put_rows(goalies);
        report.put_rows(skaters);
    }
    return finish_report(report);
}
