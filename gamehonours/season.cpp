// Summing a season. Ratings are added in double precision, game by game within a table and table
// after table, so that an average comes out the same however many threads read the games.
#include "season.h"

#include "star_screen.h"

#include <algorithm>
#include <bit>

namespace {

// A star is the player it copies: the first of his kind and name, team code and rating, skaters
// before goalies, as the stars are chosen.
template <typename Entry> bool is_star(const Star& star, const Entry& entry)
{
    return star.taken && star.display_name == entry.display_name
        && star.team_code == entry.team_code
        && std::bit_cast<std::uint32_t>(star.rating) == std::bit_cast<std::uint32_t>(entry.rating);
}

// Adds a row of later games to the row of the same player.
void add_to(SeasonRow& sum, const SeasonRow& row)
{
    sum.games_played += row.games_played;
    for (std::size_t place = 0; place < sum.stars.size(); ++place)
        sum.stars[place] += row.stars[place];
    sum.rating_sum += row.rating_sum;
    if (row.has_best && (!sum.has_best || row.best > sum.best)) {
        sum.has_best = true;
        sum.best = row.best;
        sum.best_game = row.best_game;
    }
    for (std::size_t i = 0; i < sum.sums.size(); ++i)
        sum.sums[i] += row.sums[i];
}

void add_row(SeasonTable& table, std::string&& key, SeasonRow&& row)
{
    const auto found = table.index.find(key);
    if (found != table.index.end()) {
        add_to(table.rows[found->second], row);
        return;
    }
    table.index.emplace(std::move(key), table.rows.size());
    table.rows.push_back(std::move(row));
}

// The row of the player, made when he is new. His name and team code joined is the text that the
// reports split into the name and the team shown, so it keys him as they show him.
template <typename Entry>
SeasonRow& row_of(SeasonTable& table, std::string& key, PlayerKind kind, const Entry& entry)
{
    key.assign(1, kind == PlayerKind::skater ? 's' : 'g');
    key += entry.display_name;
    key += entry.team_code;
    const auto found = table.index.find(key);
    if (found != table.index.end())
        return table.rows[found->second];
    table.index.emplace(key, table.rows.size());
    StarText shown = star_text(Star { true, entry.display_name, entry.team_code, 0 });
    SeasonRow& row = table.rows.emplace_back();
    row.kind = kind;
    row.name = std::move(shown.name);
    row.team = std::move(shown.team);
    return row;
}

// `key` is room for the key of each player, kept from one to the next.
template <typename Entry>
void add_entry(SeasonTable& table, std::string& key, int game, PlayerKind kind,
    const Entry& entry, std::size_t minutes, const Stars& stars, std::array<bool, 3>& placed)
{
    if (entry.display_name == ", " && entry.team_code.empty())
        return;
    SeasonRow& row = row_of(table, key, kind, entry);
    for (std::size_t place = 0; place < stars.size(); ++place) {
        if (!placed[place] && is_star(stars[place], entry)) {
            placed[place] = true;
            ++row.stars[place];
        }
    }
    if (entry.statistics[minutes] > 0) {
        ++row.games_played;
        row.rating_sum += entry.rating;
        if (!row.has_best || entry.rating > row.best) {
            row.has_best = true;
            row.best = entry.rating;
            row.best_game = game;
        }
    }
    for (std::size_t i = 0; i < entry.statistics.size(); ++i)
        row.sums[i] += entry.statistics[i];
}

bool before(const SeasonRow& a, const SeasonRow& b)
{
    if (a.star_points() != b.star_points())
        return a.star_points() > b.star_points();
    const std::optional<float> average_a = a.average();
    const std::optional<float> average_b = b.average();
    if (average_a.has_value() != average_b.has_value())
        return average_a.has_value();
    if (average_a && *average_a != *average_b)
        return *average_a > *average_b;
    if (a.name != b.name)
        return a.name < b.name;
    return a.team < b.team;
}

} // namespace

std::optional<float> SeasonRow::average() const
{
    if (games_played == 0)
        return std::nullopt;
    return static_cast<float>(rating_sum / games_played);
}

void add_game(SeasonTable& table, int game, const GamePlayers& players, const Stars& stars)
{
    std::array<bool, 3> placed {};
    std::string key;
    for (const SkaterEntry& skater : players.skaters)
        add_entry(table, key, game, PlayerKind::skater, skater, skater_stat::MIN, stars, placed);
    for (const GoalieEntry& goalie : players.goalies)
        add_entry(table, key, game, PlayerKind::goalie, goalie, goalie_stat::MINS, stars, placed);
}

// The later table's keys are taken as they are, so that adding it makes no new text but for a
// player who is new.
void add_table(SeasonTable& table, SeasonTable&& later)
{
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(later.index.size());
    while (!later.index.empty()) {
        auto node = later.index.extract(later.index.begin());
        keys.emplace_back(std::move(node.key()), node.mapped());
    }
    // In the order in which the players first came, so that the table keeps that order.
    std::sort(keys.begin(), keys.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; });
    for (auto& [key, at] : keys)
        add_row(table, std::move(key), std::move(later.rows[at]));
}

std::vector<SeasonRow> take_rows(SeasonTable& table, PlayerKind kind)
{
    std::vector<SeasonRow> rows;
    for (SeasonRow& row : table.rows) {
        if (row.kind == kind)
            rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), before);
    return rows;
}
