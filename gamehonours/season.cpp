// Summing a season. Ratings are added in double precision, game by game within a part and part
// after part, so that an average comes out the same however many threads read the games.
#include "season.h"

#include "star_screen.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace {

// A star is the player it copies: the first of his kind and name, team code and rating, skaters
// before goalies, as the stars are chosen.
template <typename Entry> bool is_star(const Star& star, const Entry& entry)
{
    // The ratings are compared bit by bit, so a NaN rating matches its own copy, which == would
    // deny, and 0 does not match -0.
    return star.taken && star.display_name == entry.display_name
        && star.team_code == entry.team_code
        && std::bit_cast<std::uint32_t>(star.rating) == std::bit_cast<std::uint32_t>(entry.rating);
}

// Adds the figures of later games to those of the same player.
void add_figures(SeasonFigures& sum, const SeasonFigures& later)
{
    sum.games_played += later.games_played;
    for (std::size_t place = 0; place < sum.stars.size(); ++place)
        sum.stars[place] += later.stars[place];
    sum.rating_sum += later.rating_sum;
    // A tie keeps the earlier best, so the parts have to be added in the order of their games for
    // best_game to be the first game with that rating.
    if (later.has_best && (!sum.has_best || later.best > sum.best)) {
        sum.has_best = true;
        sum.best = later.best;
        sum.best_game = later.best_game;
    }
    for (std::size_t i = 0; i < sum.sums.size(); ++i)
        sum.sums[i] += later.sums[i];
}

// The part's places are at least twice as many as its players, so that a search ends soon.
void make_room(SeasonPart& part)
{
    // The 1 counts the player about to be added: 1024 places serve 512 players, and the 513th (2 *
    // 513 = 1026) makes them 2048.
    if (2 * (part.players.size() + 1) <= part.places.size())
        return;
    part.places.assign(std::max<std::size_t>(1024, 2 * part.places.size()), -1);
    // The size starts at 1024 and only doubles, so it stays a power of two and the mask can stand
    // in for a remainder.
    const std::size_t mask = part.places.size() - 1;
    for (std::size_t i = 0; i < part.players.size(); ++i) {
        std::size_t at = part.players[i].hash & mask;
        // The players' keys all differ, so the first empty place will do and no key is compared.
        while (part.places[at] >= 0)
            at = (at + 1) & mask;
        part.places[at] = static_cast<std::int32_t>(i);
    }
}

// The part's player of the key, added when he is new.
SeasonFigures& figures_of(SeasonPart& part, std::string_view key)
{
    // Room is made before the search: growing moves the places, so the mask and the start must
    // come from the new size, and the loop below ends only because some place is empty.
    make_room(part);
    const std::size_t hash = KeyHash {}(key);
    const std::size_t mask = part.places.size() - 1;
    std::size_t at = hash & mask;
    for (; part.places[at] >= 0; at = (at + 1) & mask) {
        SeasonPart::Player& player = part.players[static_cast<std::size_t>(part.places[at])];
        if (player.hash == hash && player.key_text() == key)
            return player.figures;
    }
    // The size before emplace_back is the new player's index.
    part.places[at] = static_cast<std::int32_t>(part.players.size());
    SeasonPart::Player& player = part.players.emplace_back();
    assert(key.size() <= player.key.size());
    std::copy(key.begin(), key.end(), player.key.begin());
    player.key_length = key.size();
    player.hash = hash;
    return player.figures;
}

template <typename Entry>
void add_entry(SeasonPart& part, int game, PlayerKind kind, const Entry& entry, std::size_t minutes,
    const Stars& stars, std::array<bool, 3>& placed)
{
    if (entry.display_name == ", " && entry.team_code.empty())
        return;
    std::array<char, PLAYER_KEY_SIZE> key;
    key[0] = kind == PlayerKind::skater ? 's' : 'g';
    // The key is the kind's letter, the name and the team code, run together. "Doe, Jo" of "NYR"
    // gives name_end 1 + 7 = 8 and a key of 11 characters. A name too long is cut so that the code
    // still fits whole; the code itself must leave room for the letter.
    const std::size_t name_end
        = 1 + std::min(entry.display_name.size(), key.size() - 1 - entry.team_code.size());
    std::copy_n(entry.display_name.begin(), name_end - 1, key.begin() + 1);
    std::copy(entry.team_code.begin(), entry.team_code.end(), key.begin() + name_end);
    SeasonFigures& figures
        = figures_of(part, std::string_view(key.data(), name_end + entry.team_code.size()));
    for (std::size_t place = 0; place < stars.size(); ++place) {
        // placed is shared by all the entries of a game, so of two identical entries only the
        // first gets the star.
        if (!placed[place] && is_star(stars[place], entry)) {
            placed[place] = true;
            ++figures.stars[place];
        }
    }
    // Without minutes the rating counts neither for the average nor for the best, while stars and
    // statistics are still added.
    if (entry.statistics[minutes] > 0) {
        ++figures.games_played;
        figures.rating_sum += entry.rating;
        if (!figures.has_best || entry.rating > figures.best) {
            figures.has_best = true;
            figures.best = entry.rating;
            figures.best_game = game;
        }
    }
    for (std::size_t i = 0; i < entry.statistics.size(); ++i)
        figures.sums[i] += entry.statistics[i];
}

} // namespace

std::optional<float> SeasonFigures::average() const
{
    // This also keeps the division below from dividing by zero.
    if (games_played == 0)
        return std::nullopt;
    return static_cast<float>(rating_sum / games_played);
}

void add_game(SeasonPart& part, int game, const GamePlayers& players, const Stars& stars)
{
    // Made afresh for each game and passed on from skaters to goalies, so that a star given to a
    // skater is not given again.
    std::array<bool, 3> placed {};
    for (const SkaterEntry& skater : players.skaters)
        add_entry(part, game, PlayerKind::skater, skater, skater_stat::MIN, stars, placed);
    for (const GoalieEntry& goalie : players.goalies)
        add_entry(part, game, PlayerKind::goalie, goalie, goalie_stat::MINS, stars, placed);
}

// Empties the part for its next games but keeps its places at the size they have grown to.
void add_part(SeasonTable& table, SeasonPart& part)
{
    for (const SeasonPart::Player& player : part.players) {
        const std::string_view key = player.key_text();
        const auto found = table.index.find(key);
        if (found != table.index.end()) {
            add_figures(table.rows[found->second], player.figures);
            continue;
        }
        table.index.emplace(std::string(key), table.rows.size());
        SeasonRow& row = table.rows.emplace_back();
        // Only the base part of the row is assigned; kind, name and team are filled in from the
        // key.
        static_cast<SeasonFigures&>(row) = player.figures;
        row.kind = key[0] == 's' ? PlayerKind::skater : PlayerKind::goalie;
        // The key past its first letter is name and team code together, so it goes in as the
        // display name with no team, and star_text parts the two.
        StarText shown = star_text(Star { true, std::string(key.substr(1)), "", 0 });
        row.name = std::move(shown.name);
        row.team = std::move(shown.team);
    }
    part.players.clear();
    std::fill(part.places.begin(), part.places.end(), -1);
}

bool ranks_before(const SeasonRow& a, const SeasonRow& b)
{
    if (a.star_points() != b.star_points())
        return a.star_points() > b.star_points();
    const std::optional<float> average_a = a.average();
    const std::optional<float> average_b = b.average();
    // A player with no average comes after one who has any; if neither has one, the name decides.
    if (average_a.has_value() != average_b.has_value())
        return average_a.has_value();
    if (average_a && *average_a != *average_b)
        return *average_a > *average_b;
    if (a.name != b.name)
        return a.name < b.name;
    return a.team < b.team;
}

// The rows are moved out, leaving their names and teams unspecified in the table, so take each
// kind once and add no part afterwards. The kind survives the move, so the other kind can still be
// taken.
std::vector<SeasonRow> take_rows(SeasonTable& table, PlayerKind kind)
{
    std::vector<SeasonRow> rows;
    for (SeasonRow& row : table.rows) {
        if (row.kind == kind)
            rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), ranks_before);
    return rows;
}
