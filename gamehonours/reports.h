// The runs of gamehonours for scripts and league sites: the games of a saved-game file, their
// stars, their players' ratings and the season's players, written on standard output as aligned
// text, CSV, JSON or a page of HTML. They read no key and draw no screen.
#pragma once

#include "game_path.h"
#include "table_writer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using ReportFormat = TableFormat;

// "text", "csv", "json" or "html"; false for any other name.
bool parse_report_format(std::string_view name, ReportFormat& format);

// A saved-game file named on the command line as a game path: what stands before its last "/" or
// "\" is the directory answer ("/" itself for a file in the root), the rest the file name answer;
// a bare name is in the current directory.
GamePath command_line_game_path(std::string_view file);

// A rating in the shortest decimal form that reads back as the same single-precision value.
std::string rating_text(float rating);

// The warning for a file of `size` bytes that holds no whole number of games, which `file` names:
// its last game is cut short and read with zeros for the bytes missing, or its last bytes are
// not read (too few to count as a game, or beyond the most games a file holds). "" for none.
std::string partial_game_warning(const std::string& file, std::uint64_t size);

// Sends the reports' output and their messages elsewhere than standard output and standard
// error, for tests and fuzz targets.
void direct_reports(std::FILE* output, std::FILE* messages);

// How a report went; its value is the program's exit status.
enum class [[nodiscard]] ReportResult {
    done = 0,
    failed = 1, // with a message on standard error that says why
};

// Each report returns done, or failed when the file cannot be opened or read, holds no
// such game, or the output cannot be written. FILE may name a folder: its GAMEFILE.DAT is read.
// A `team` other than "" keeps only the rows of that team code (the case of A to Z aside).
// Text and CSV written before a failure end with a whole line, HTML with a whole row of an
// unfinished page. JSON is written only once all of it is ready, but for the ratings: those go out
// as they are worked out, and a failure part way leaves an array that is not closed. An HTML page
// of stars or ratings charts the stars of its first 20 games, a page of the season its top 20
// players by star points. A file that holds no whole number of games gets its partial_game_warning
// first.

// Every game: its number, the visitors, the home team and the description.
ReportResult report_games(const std::string& file, ReportFormat format);
// The games are named by whole numbers (parse_whole_number), which the caller has checked.

// The stars of the games named, in that order, or of every game of the file when none is named.
ReportResult report_stars(const std::string& file, const std::vector<std::string>& games,
    ReportFormat format, const std::string& team = "");
// Every rated player of the games named, in that order, or of every game when none is named,
// goalies first: the game, the figures his rating takes and the rating. In text each game has its
// tables, laid out for the game.
ReportResult report_ratings(const std::string& file, const std::vector<std::string>& games,
    ReportFormat format, const std::string& team = "");
// Every player of the season (season.h), skaters and goalies: two tables in text, one with a
// "kind" column in CSV, an object of the arrays "skaters" and "goalies" in JSON.
ReportResult report_season(
    const std::string& file, ReportFormat format, const std::string& team = "");

// What a report of every game of a file shows.
enum class EveryGame { stars, ratings, season };
// That report for a file already open, which had `size` bytes when it was opened; one that ends
// before that counts as damaged. `file` names it in messages.
ReportResult report_every_game(EveryGame report, const std::string& file, int descriptor,
    std::uint64_t size, ReportFormat format, const std::string& team = "");
