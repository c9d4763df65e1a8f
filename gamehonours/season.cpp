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

std::string key_of(const SeasonRow& row)
{
    std::string key(1, row.kind == PlayerKind::skater ? 's' : 'g');
    key += row.name;
    key += '\0';
    key += row.team;
    return key;
}

void add_row(SeasonTable& table, SeasonRow&& row)
{
    const auto [at, added] = table.index.try_emplace(key_of(row), table.rows.size());
    if (added) {
        table.rows.push_back(std::move(row));
        return;
    }
    SeasonRow& sum = table.rows[at->second];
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

template <typename Entry>
void add_entry(SeasonTable& table, int game, PlayerKind kind, const Entry& entry,
    std::size_t minutes, const Stars& stars, std::array<bool, 3>& placed)
{
    if (entry.display_name == ", " && entry.team_code.empty())
        return;
    StarText shown = star_text(Star { true, entry.display_name, entry.team_code, 0 });
    SeasonRow row;
    row.kind = kind;
    row.name = std::move(shown.name);
    row.team = std::move(shown.team);
    for (std::size_t place = 0; place < stars.size(); ++place) {
        if (!placed[place] && is_star(stars[place], entry)) {
            placed[place] = true;
            ++row.stars[place];
        }
    }
    if (entry.statistics[minutes] > 0) {
        row.games_played = 1;
        row.rating_sum = entry.rating;
        row.has_best = true;
        row.best = entry.rating;
        row.best_game = game;
    }
    std::copy(entry.statistics.begin(), entry.statistics.end(), row.sums.begin());
    add_row(table, std::move(row));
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
    for (const SkaterEntry& skater : players.skaters)
        add_entry(table, game, PlayerKind::skater, skater, skater_stat::MIN, stars, placed);
    for (const GoalieEntry& goalie : players.goalies)
        add_entry(table, game, PlayerKind::goalie, goalie, goalie_stat::MINS, stars, placed);
}

void add_table(SeasonTable& table, SeasonTable&& later)
{
    for (SeasonRow& row : later.rows)
        add_row(table, std::move(row));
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
