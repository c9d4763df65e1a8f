// The reports of gamehonours: what the list, the stars, the ratings and the season show, as tables
// (table_writer.h), whose texts are those of the saved-game file in code page 437.
//
// The stars, the ratings and the season of every game are worked out from runs of whole records,
// rated by the threads that read them (record_reader.h) and written, or summed, in the order of
// the games, so that even a file of 32,767 games is rated in a few megabytes.
#include "reports.h"

#include "ascii_case.h"
#include "dialogue.h"
#include "files.h"
#include "game_file.h"
#include "html_page.h"
#include "players.h"
#include "record_reader.h"
#include "season.h"
#include "star_rating.h"
#include "star_screen.h"
#include "system_error.h"
#include "table_writer.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// The saved-game file of a report, open for reading, its size when it was opened, and the name
// that messages give it.
struct ReportFile {
    FileHandle handle;
    std::uint64_t size = 0;
    std::string name;
};

// Opens the file that FILE names (GAMEFILE.DAT in it when FILE is a folder), says on standard
// error when its last game is cut short or bytes after the last game are not read, and returns
// ReportResult::done; or reports why it cannot be read.
ReportResult open_report_file(const std::string& file, ReportFile& opened)
{
    opened.name = file;
    std::string path = file_system_path(command_line_game_path(file));
    if (is_folder(path)) {
        const bool separated = file.ends_with('/') || file.ends_with('\\');
        const char separator = !separated && file.find('\\') != std::string::npos
                && file.find('/') == std::string::npos
            ? '\\'
            : '/';
        if (!separated)
            opened.name += separator;
        opened.name += DEFAULT_FILE_NAME;
        path = file_system_path(command_line_game_path(opened.name));
    }
    FileFailure failure;
    const FileOpen result = open_regular_file(path, FileAccess::read, opened.handle, &failure);
    // A request to end is no failure of the file: main gives its status.
    if (result == FileOpen::interrupted)
        return ReportResult::failed;
    if (result != FileOpen::opened)
        return file_failure(opened.name, failure_text(failure));
    const long long size = file_size(opened.handle.get());
    if (size < 0)
        return read_failure(opened.name, last_system_error());
    opened.size = static_cast<std::uint64_t>(size);
    const std::string warning = partial_game_warning(opened.name, opened.size);
    if (!warning.empty())
        std::fprintf(report_messages, "%s\n", warning.c_str());
    return ReportResult::done;
}

// Whether a row of the team shown is kept: every team's when no team is asked for, otherwise the
// team's whose code is the one asked for but for the case of A to Z.
bool team_kept(const std::string& team, std::string_view shown)
{
    return team.empty() || same_ignoring_case(team, shown);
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

// A game's players, rated, and its stars.
struct RatedGame {
    GamePlayers players;
    Stars stars;
};

RatedGame rated_game(const std::uint8_t* record)
{
    RatedGame rated { read_players(record, false), {} };
    rate_players(rated.players);
    rated.stars = select_stars(rated.players);
    return rated;
}

// The stars of one game of the team asked for, first star first; a place that nobody took is
// left out.
std::string stars_output(
    const TableWriter& report, int game, const std::uint8_t* record, const std::string& team)
{
    const RatedGame rated = rated_game(record);
    std::string output;
    for (std::size_t place = 0; place < rated.stars.size(); ++place) {
        if (!rated.stars[place].taken)
            continue;
        const StarText shown = star_text(rated.stars[place]);
        if (!team_kept(team, shown.team))
            continue;
        const Row row = { whole_cell(game), whole_cell(static_cast<long long>(place + 1)),
            text_cell(shown.name), text_cell(shown.team), decimal_cell(rated.stars[place].rating) };
        output += report.row(row);
    }
    return output;
}

// Games are rated in runs of this many whole records, each run read with one system call.
constexpr int RECORDS_PER_RUN = 16;
// How many threads rate the games side by side: one per core, up to this many.
constexpr int MAX_STAR_READERS = 8;

// How every game is read for a report: so many games a run, by up to so many threads.
struct GameReading {
    int games_per_run;
    int most_readers;
};
constexpr GameReading STAR_READING { RECORDS_PER_RUN, MAX_STAR_READERS };
// Writing out forty rows a game costs more than rating it, so the ratings of every game take more
// threads, and shorter runs, since each run's output is kept until it is written.
constexpr GameReading RATING_READING { RECORDS_PER_RUN / 2, 12 };
// Fewer games than this per thread, and starting it costs more than it saves.
constexpr int GAMES_PER_READER = 512;

// Reads games 1 to the count of a file already open, of `size` bytes, by threads side by side:
// as `how` says; `work(game, record, output)` adds what a game gives to the output of its
// run (in a reader's thread), and `take(output)` takes each run's in the order of the games and
// leaves it empty. The outputs keep their memory from one run to the next, so that no thread frees
// what another made. On a failure `error` says why.
template <typename Output, typename Work, typename Take>
GameFileResult read_every_game(
    int descriptor, std::uint64_t size, GameReading how, Work work, Take take, SystemError& error)
{
    const std::int16_t count = games_in_size(size);
    const RecordReading reading { read_from(descriptor), size, count, RECORD_SIZE,
        how.games_per_run, record_readers(count, GAMES_PER_READER, how.most_readers), -1, {} };
    std::vector<Output> outputs(static_cast<std::size_t>(run_slots(reading.readers)));
    const RunHandling handling { static_cast<int>(outputs.size()),
        [&](const RecordRun& records, std::size_t slot) {
            for (int g = 0; g < records.count; ++g)
                work(records.first + g + 1, records.record(g), outputs[slot]);
        },
        [&](std::size_t slot) { take(outputs[slot]); } };
    return read_runs_in_order(reading, handling, error);
}

// Sums the season of games 1 to the count of a file already open, of `size` bytes, in parts that
// threads sum side by side.
GameFileResult sum_season(
    int descriptor, std::uint64_t size, SeasonTable& season, SystemError& error)
{
    return read_every_game<SeasonPart>(
        descriptor, size, STAR_READING,
        [&](int game, const std::uint8_t* record, SeasonPart& part) {
            const RatedGame rated = rated_game(record);
            add_game(part, game, rated.players, rated.stars);
        },
        [&](SeasonPart& part) { add_part(season, part); }, error);
}

// A page's chart of stars shows those of this many games at most, a season's chart this many
// players.
constexpr std::size_t CHARTED_GAMES = 20;
constexpr std::size_t CHARTED_PLAYERS = 20;

// A bar for each star of the team asked for, labelled with the place, and the game when `game` is
// above 0.
void add_star_bars(BarChart& chart, int game, const Stars& stars, const std::string& team)
{
    for (std::size_t place = 0; place < stars.size(); ++place) {
        if (!stars[place].taken)
            continue;
        const StarText shown = star_text(stars[place]);
        if (!team_kept(team, shown.team))
            continue;
        const std::string star = std::to_string(place + 1);
        const std::string label
            = game > 0 ? "Game " + std::to_string(game) + ", star " + star : "Star " + star;
        chart.bars.push_back(
            { label + ": " + shown.name + " (" + shown.team + ")", stars[place].rating });
    }
}

// A page's title: the report's, and the team's when one is asked for.
std::string page_title(const std::string& report, const std::string& team)
{
    return team.empty() ? report : report + ", team " + team;
}

// A page titled `title` with a chart of the stars of the first CHARTED_GAMES games, read here,
// before the tables, from the file already open. The page of one game's ratings names no game in
// its bars.
ReportResult start_stars_page(const std::string& title, const std::string& file, int descriptor,
    const std::vector<std::int16_t>& games, TableWriter& report, const std::string& team,
    bool one_game = false)
{
    BarChart chart { one_game              ? "The game's stars and their ratings"
            : games.size() > CHARTED_GAMES ? "The stars of the first "
                + std::to_string(CHARTED_GAMES) + " games listed, and their ratings"
                                           : "The stars of the games listed, and their ratings",
        {} };
    SavedGameRecord record;
    for (std::size_t i = 0; i < games.size() && i < CHARTED_GAMES; ++i) {
        SystemError error = FILE_ENDED_EARLY;
        if (read_game_at(descriptor, games[i], record, &error) != GameFileResult::ok)
            return read_failure(file, error);
        add_star_bars(chart, one_game ? 0 : games[i], rated_game(record.bytes.data()).stars, team);
    }
    report.set_page(html_page_start(title, { chart }), html_page_end());
    return ReportResult::done;
}

// Games 1 to the count of a file of `size` bytes.
std::vector<std::int16_t> every_game_number(std::uint64_t size)
{
    std::vector<std::int16_t> games;
    for (int game = 1; game <= games_in_size(size); ++game)
        games.push_back(static_cast<std::int16_t>(game));
    return games;
}

ReportResult report_named_stars(const std::vector<std::string>& games, ReportFile& opened,
    TableWriter& report, const std::string& team)
{
    std::vector<std::int16_t> numbers;
    if (check_games(opened.name, games, games_in_size(opened.size), numbers) != ReportResult::done)
        return ReportResult::failed;
    if (report.format() == ReportFormat::html
        && start_stars_page(page_title("Three stars", team), opened.name, opened.handle.get(),
               numbers, report, team)
            != ReportResult::done)
        return ReportResult::failed;
    report.put_heading();
    SavedGameRecord record;
    for (const std::int16_t game : numbers) {
        SystemError error = FILE_ENDED_EARLY;
        if (read_game_at(opened.handle.get(), game, record, &error) != GameFileResult::ok)
            return read_failure(opened.name, error);
        report.put(stars_output(report, game, record.bytes.data(), team));
    }
    return finish_report(report);
}

// The columns with the labels that the goalies have and the skaters lack added.
std::vector<Column> with_goalie_labels(std::vector<Column> columns)
{
    for (const char* label : GOALIE_LABELS) {
        const bool shared = std::any_of(columns.begin(), columns.end(),
            [&](const Column& column) { return std::strcmp(column.name, label) == 0; });
        if (!shared)
            columns.push_back({ label, true });
    }
    return columns;
}

// The ratings' columns: the game, the player, the skaters' figures that the rating takes (all but
// PPG), then the goalies' that the skaters lack.
std::vector<Column> rating_columns()
{
    std::vector<Column> columns = { { "game", true }, { "kind", false }, { "number", true },
        { "name", false }, { "team", false } };
    for (std::size_t i = 0; i < skater_stat::COUNT; ++i) {
        if (i != skater_stat::PPG)
            columns.push_back({ SKATER_LABELS[i], true });
    }
    columns = with_goalie_labels(std::move(columns));
    columns.push_back({ "rating", true });
    return columns;
}

const std::vector<Column> RATING_COLUMNS = rating_columns();

// Where each label's figure goes in a row of `columns`: columns.size() for one that has no column.
template <std::size_t N>
std::array<std::size_t, N> label_columns(
    const std::vector<Column>& columns, const char* const (&labels)[N])
{
    std::array<std::size_t, N> at {};
    for (std::size_t i = 0; i < N; ++i) {
        at[i] = static_cast<std::size_t>(
            std::find_if(columns.begin(), columns.end(),
                [&](const Column& column) { return std::strcmp(column.name, labels[i]) == 0; })
            - columns.begin());
    }
    return at;
}

const std::array<std::size_t, skater_stat::COUNT> SKATER_RATING_AT
    = label_columns(RATING_COLUMNS, SKATER_LABELS);
const std::array<std::size_t, goalie_stat::COUNT> GOALIE_RATING_AT
    = label_columns(RATING_COLUMNS, GOALIE_LABELS);

// Cells set in place: a row made again for each of 1.3 million players keeps its texts' memory.
void set_whole(Cell& cell, long long value)
{
    std::array<char, 24> digits {};
    const std::to_chars_result written
        = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    cell.kind = CellKind::whole;
    cell.text.assign(digits.data(), written.ptr);
}

void set_text(Cell& cell, std::string_view cp437)
{
    cell.kind = CellKind::text;
    cell.text.assign(cp437);
}

// Makes `row` the rating row of a player. A row is made again only for players of one kind, so
// the columns of the other kind stay absent.
template <typename Entry, std::size_t N>
void set_rating_row(Row& row, int game, const char* kind, std::size_t number, const Entry& entry,
    const StarText& shown, const std::array<std::size_t, N>& label_at, std::size_t left_out = N)
{
    row.resize(RATING_COLUMNS.size());
    set_whole(row[0], game);
    set_text(row[1], kind);
    set_whole(row[2], static_cast<long long>(number));
    set_text(row[3], shown.name);
    set_text(row[4], shown.team);
    for (std::size_t i = 0; i < N; ++i) {
        if (i != left_out)
            set_whole(row.at(label_at[i]), entry.statistics[i]);
    }
    row.back() = decimal_cell(entry.rating);
}

// What a thread makes the ratings of a run of games in: the output, and the rows of one game's
// goalies and skaters, kept from one game to the next.
struct RatingsWork {
    std::string output;
    std::vector<Row> goalies;
    std::vector<Row> skaters;
};

// The rows of the players of one kind of the team asked for, in `rows`.
template <typename Entry, std::size_t N>
void set_rating_rows(std::vector<Row>& rows, int game, const char* kind,
    const std::vector<Entry>& entries, const std::string& team,
    const std::array<std::size_t, N>& label_at, std::size_t left_out = N)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const StarText shown = star_text(Star { true, entry.display_name, entry.team_code, 0 });
        if (!team_kept(team, shown.team))
            continue;
        if (used == rows.size())
            rows.emplace_back();
        set_rating_row(rows[used++], game, kind, i + 1, entry, shown, label_at, left_out);
    }
    rows.resize(used);
}

// Text and HTML show two kinds of player as two tables, each with its own figures and its columns
// as wide as its values; CSV and JSON show one table.
void put_two_tables(TableWriter& report, const std::vector<Column>& columns,
    const std::vector<Row>& first, const std::vector<Row>& second)
{
    if (report.format() != ReportFormat::text && report.format() != ReportFormat::html) {
        report.put_rows(first);
        report.put_rows(second);
        return;
    }
    bool first_table = true;
    for (const std::vector<Row>* rows : { &first, &second }) {
        if (rows->empty())
            continue;
        if (!first_table && report.format() == ReportFormat::text)
            report.put("\n");
        first_table = false;
        report.set_layout(fitted_layout(columns, *rows));
        report.put_heading();
        report.put_rows(*rows);
    }
}

// Adds the rated players of one game of the team asked for, goalies first, as `report` writes
// them, to the work's output, after a blank line in text when it holds games already. In text and
// HTML each game's tables are laid out for the game, by a writer of the game's own, so that
// threads can make games side by side.
void add_ratings(RatingsWork& work, const TableWriter& report, int game, const std::uint8_t* record,
    const std::string& team)
{
    GamePlayers players = read_players(record, false);
    rate_players(players);
    set_rating_rows(work.goalies, game, "goalie", players.goalies, team, GOALIE_RATING_AT);
    set_rating_rows(
        work.skaters, game, "skater", players.skaters, team, SKATER_RATING_AT, skater_stat::PPG);
    std::string& output = work.output;
    if (report.format() != ReportFormat::text && report.format() != ReportFormat::html) {
        for (const std::vector<Row>* rows : { &work.goalies, &work.skaters }) {
            for (const Row& row : *rows)
                output += report.row(row);
        }
        return;
    }
    for (const std::vector<Row>* rows : { &work.goalies, &work.skaters }) {
        if (rows->empty())
            continue;
        if (!output.empty() && report.format() == ReportFormat::text)
            output += '\n';
        const TableWriter table(
            report.format(), RATING_COLUMNS, fitted_layout(RATING_COLUMNS, *rows), nullptr);
        output += table.heading();
        for (const Row& row : *rows)
            table.append_row(output, row);
        output += table.table_end();
    }
}

// Ratings of several games: CSV has one heading, text a blank line between games, JSON goes out as
// it comes.
struct RatingsReport {
    TableWriter& report;
    bool written = false;

    void put(const std::string& output)
    {
        if (output.empty())
            return;
        if (written && report.format() == ReportFormat::text)
            report.put("\n");
        written = true;
        report.put(output);
    }
};

// The season's columns: the player, his games, stars and ratings, then his sums of the skaters'
// figures and of the goalies' that the skaters lack.
std::vector<Column> season_columns()
{
    std::vector<Column> columns = { { "kind", false }, { "name", false }, { "team", false },
        { "played", true }, { "first", true }, { "second", true }, { "third", true },
        { "points", true }, { "average", true }, { "best", true }, { "best_game", true } };
    for (const char* label : SKATER_LABELS)
        columns.push_back({ label, true });
    return with_goalie_labels(std::move(columns));
}

const std::vector<Column> SEASON_COLUMNS = season_columns();

const std::array<std::size_t, skater_stat::COUNT> SKATER_SEASON_AT
    = label_columns(SEASON_COLUMNS, SKATER_LABELS);
const std::array<std::size_t, goalie_stat::COUNT> GOALIE_SEASON_AT
    = label_columns(SEASON_COLUMNS, GOALIE_LABELS);

Row season_row(const SeasonRow& player)
{
    Row row(SEASON_COLUMNS.size());
    const bool skater = player.kind == PlayerKind::skater;
    row[0] = text_cell(skater ? "skater" : "goalie");
    row[1] = text_cell(player.name);
    row[2] = text_cell(player.team);
    row[3] = whole_cell(player.games_played);
    for (std::size_t place = 0; place < player.stars.size(); ++place)
        row[4 + place] = whole_cell(player.stars[place]);
    row[7] = whole_cell(player.star_points());
    const std::optional<float> average = player.average();
    row[8] = average ? decimal_cell(*average) : empty_cell();
    row[9] = player.has_best ? decimal_cell(player.best) : empty_cell();
    row[10] = player.has_best ? whole_cell(player.best_game) : empty_cell();
    if (skater) {
        for (std::size_t i = 0; i < skater_stat::COUNT; ++i)
            row[SKATER_SEASON_AT[i]] = whole_cell(player.sums[i]);
    } else {
        for (std::size_t i = 0; i < goalie_stat::COUNT; ++i)
            row[GOALIE_SEASON_AT[i]] = whole_cell(player.sums[i]);
    }
    return row;
}

// The players of one kind of the team asked for, in the season's order.
std::vector<SeasonRow> kept_players(SeasonTable& table, PlayerKind kind, const std::string& team)
{
    std::vector<SeasonRow> players = take_rows(table, kind);
    std::erase_if(players, [&](const SeasonRow& player) { return !team_kept(team, player.team); });
    return players;
}

std::vector<Row> season_rows(const std::vector<SeasonRow>& players)
{
    std::vector<Row> rows;
    rows.reserve(players.size());
    for (const SeasonRow& player : players)
        rows.push_back(season_row(player));
    return rows;
}

// The season's first CHARTED_PLAYERS players by star points, skaters and goalies together, each
// in the season's order; a player without star points has no bar.
BarChart season_chart(const std::vector<SeasonRow>& skaters, const std::vector<SeasonRow>& goalies)
{
    std::vector<const SeasonRow*> ranked;
    for (const std::vector<SeasonRow>* players : { &skaters, &goalies }) {
        for (std::size_t i = 0; i < players->size() && i < CHARTED_PLAYERS; ++i)
            ranked.push_back(&(*players)[i]);
    }
    std::sort(ranked.begin(), ranked.end(),
        [](const SeasonRow* a, const SeasonRow* b) { return ranks_before(*a, *b); });
    BarChart chart { "The season's top " + std::to_string(CHARTED_PLAYERS) + " by star points",
        {} };
    for (std::size_t i = 0; i < ranked.size() && i < CHARTED_PLAYERS; ++i) {
        const SeasonRow& player = *ranked[i];
        if (player.star_points() > 0) {
            chart.bars.push_back({ player.name + " (" + player.team + ")",
                static_cast<float>(player.star_points()) });
        }
    }
    return chart;
}

ReportResult report_season_table(SeasonTable& season, ReportFormat format, const std::string& team)
{
    std::vector<SeasonRow> skater_players = kept_players(season, PlayerKind::skater, team);
    std::vector<SeasonRow> goalie_players = kept_players(season, PlayerKind::goalie, team);
    season = {};
    TableWriter report(format, SEASON_COLUMNS, heading_layout(SEASON_COLUMNS), report_output);
    if (format == ReportFormat::html) {
        report.set_page(html_page_start(page_title("Season", team),
                            { season_chart(skater_players, goalie_players) }),
            html_page_end());
    }
    const std::vector<Row> skaters = season_rows(std::exchange(skater_players, {}));
    const std::vector<Row> goalies = season_rows(std::exchange(goalie_players, {}));
    if (format == ReportFormat::json) {
        report.begin_json_array("skaters");
        report.put_rows(skaters);
        report.begin_json_array("goalies");
        report.put_rows(goalies);
    } else {
        if (format == ReportFormat::csv)
            report.put_heading();
        put_two_tables(report, SEASON_COLUMNS, skaters, goalies);
    }
    return finish_report(report);
}

// Makes the layout's columns as wide as the row's values where they are wider.
void widen_layout(TextLayout& layout, const Row& row)
{
    for (std::size_t k = 0; k < layout.columns.size(); ++k)
        layout.widths[k] = std::max(layout.widths[k], row[layout.columns[k]].text.size());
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
    GameList list;
    SystemError error = FILE_ENDED_EARLY;
    if (count > 0
        && read_list_entries(
               opened.handle.get(), opened.size, count, list_readers(count), list, &error)
            != GameFileResult::ok)
        return read_failure(opened.name, error);
    opened.handle.close();
    // A row at a time: the rows of 32,767 games all at once would cost more than the list.
    TextLayout layout = heading_layout(LIST_COLUMNS);
    if (format == ReportFormat::text && !list.empty()) {
        layout = fitted_layout(LIST_COLUMNS, { list_row(1, list[0]) });
        for (std::size_t i = 1; i < list.size(); ++i)
            widen_layout(layout, list_row(static_cast<int>(i + 1), list[i]));
    }
    TableWriter report(format, LIST_COLUMNS, std::move(layout), report_output);
    if (format == ReportFormat::html)
        report.set_page(html_page_start("Games", {}), html_page_end());
    report.put_heading();
    for (std::size_t i = 0; i < list.size(); ++i)
        report.put(report.row(list_row(static_cast<int>(i + 1), list[i])));
    return finish_report(report);
}

ReportResult report_stars(const std::string& file, const std::vector<std::string>& games,
    ReportFormat format, const std::string& team)
{
    ReportFile opened;
    if (open_report_file(file, opened) != ReportResult::done)
        return ReportResult::failed;
    if (!games.empty()) {
        TableWriter report(format, STAR_COLUMNS, star_layout(), report_output);
        return report_named_stars(games, opened, report, team);
    }
    return report_every_game(
        EveryGame::stars, opened.name, opened.handle.get(), opened.size, format, team);
}

ReportResult report_ratings(const std::string& file, const std::vector<std::string>& games,
    ReportFormat format, const std::string& team)
{
    ReportFile opened;
    if (open_report_file(file, opened) != ReportResult::done)
        return ReportResult::failed;
    if (games.empty()) {
        return report_every_game(
            EveryGame::ratings, opened.name, opened.handle.get(), opened.size, format, team);
    }
    std::vector<std::int16_t> numbers;
    if (check_games(opened.name, games, games_in_size(opened.size), numbers) != ReportResult::done)
        return ReportResult::failed;
    TableWriter writer(format, RATING_COLUMNS, {}, report_output);
    writer.write_as_it_goes();
    if (format == ReportFormat::csv)
        writer.put_heading();
    const std::string title = numbers.size() == 1
        ? "Ratings of game " + std::to_string(numbers.front())
        : "Ratings of " + std::to_string(numbers.size()) + " games";
    if (format == ReportFormat::html
        && start_stars_page(page_title(title, team), opened.name, opened.handle.get(), numbers,
               writer, team, numbers.size() == 1)
            != ReportResult::done)
        return ReportResult::failed;
    RatingsReport report { writer };
    SavedGameRecord record;
    RatingsWork work;
    for (const std::int16_t game : numbers) {
        SystemError error = FILE_ENDED_EARLY;
        if (read_game_at(opened.handle.get(), game, record, &error) != GameFileResult::ok)
            return read_failure(opened.name, error);
        work.output.clear();
        add_ratings(work, writer, game, record.bytes.data(), team);
        report.put(work.output);
    }
    return finish_report(writer);
}

ReportResult report_season(const std::string& file, ReportFormat format, const std::string& team)
{
    ReportFile opened;
    if (open_report_file(file, opened) != ReportResult::done)
        return ReportResult::failed;
    return report_every_game(
        EveryGame::season, opened.name, opened.handle.get(), opened.size, format, team);
}

ReportResult report_every_game(EveryGame kind, const std::string& file, int descriptor,
    std::uint64_t size, ReportFormat format, const std::string& team)
{
    SystemError error = FILE_ENDED_EARLY;
    GameFileResult result = GameFileResult::ok;
    if (kind == EveryGame::stars) {
        TableWriter report(format, STAR_COLUMNS, star_layout(), report_output);
        if (format == ReportFormat::html
            && start_stars_page(page_title("Three stars", team), file, descriptor,
                   every_game_number(size), report, team)
                != ReportResult::done)
            return ReportResult::failed;
        report.put_heading();
        result = read_every_game<std::string>(
            descriptor, size, STAR_READING,
            [&](int game, const std::uint8_t* record, std::string& output) {
                output += stars_output(report, game, record, team);
            },
            [&](std::string& output) {
                report.put(output);
                output.clear();
            },
            error);
        if (result == GameFileResult::ok)
            return finish_report(report);
    } else if (kind == EveryGame::ratings) {
        TableWriter writer(format, RATING_COLUMNS, {}, report_output);
        writer.write_as_it_goes();
        if (format == ReportFormat::csv)
            writer.put_heading();
        if (format == ReportFormat::html
            && start_stars_page(page_title("Ratings of every game", team), file, descriptor,
                   every_game_number(size), writer, team)
                != ReportResult::done)
            return ReportResult::failed;
        RatingsReport report { writer };
        result = read_every_game<RatingsWork>(
            descriptor, size, RATING_READING,
            [&](int game, const std::uint8_t* record, RatingsWork& work) {
                add_ratings(work, writer, game, record, team);
            },
            [&](RatingsWork& work) {
                report.put(work.output);
                work.output.clear();
            },
            error);
        if (result == GameFileResult::ok)
            return finish_report(writer);
    } else {
        SeasonTable season;
        result = sum_season(descriptor, size, season, error);
        if (result == GameFileResult::ok)
            return report_season_table(season, format, team);
    }
    return read_failure(file, error);
}
