// The rating formulas. Every weight is a single-precision constant and every named term is worked
// out in double precision and stored as a single-precision value before it is used further, so
// the ratings, and with them the stars, come out to the bit as the game's own utility had them.
// Sums and differences of statistics are 16-bit, as they were.
#include "star_rating.h"

#include <cstdlib>
#include <utility>

namespace {

float stored(double value) { return static_cast<float>(value); }

// The sum is made in int and then cut to 16 bits, so it wraps: 32767 and 1 give -32768. Callers
// subtract by passing a negated second value, which is negated as an int.
std::int16_t sum16(int a, int b) { return static_cast<std::int16_t>(a + b); }

// The two pointers refer to strings inside the rated entries, so a place is usable only while the
// GamePlayers it came from is unchanged; select_stars copies the texts out before it returns.
struct Place {
    bool taken = false;
    float score = 0;
    const std::string* display_name = nullptr;
    const std::string* team_code = nullptr;
};

// A place that nobody took yet goes to any player.
bool beats(float score, const Place& place) { return !place.taken || score > place.score; }

// Swaps only when the lower place is strictly better or the upper one is empty, so equal scores
// keep their order and empty places sink.
void order_pair(Place& upper, Place& lower)
{
    if (lower.taken && beats(lower.score, upper))
        std::swap(upper, lower);
}

// Three neighbour comparisons order three places: the first two bring the best to the top, the
// third orders the remaining pair. Scores 5, 7, 9 become 5, 9, 7, then 9, 5, 7, then 9, 7, 5.
void sort_places(std::array<Place, 3>& places)
{
    order_pair(places[1], places[2]);
    order_pair(places[0], places[1]);
    order_pair(places[1], places[2]);
}

template <typename Entry> Place place_of(const Entry& entry)
{
    return Place { true, entry.rating, &entry.display_name, &entry.team_code };
}

// Needs places already sorted. The goalie enters at the first place he beats, those below move
// down one, and the last drops out; on a tie he stays below whoever is there.
void insert_goalie(std::array<Place, 3>& places, const GoalieEntry& goalie)
{
    const Place candidate = place_of(goalie);
    if (beats(goalie.rating, places[0])) {
        places[2] = places[1];
        places[1] = places[0];
        places[0] = candidate;
    } else if (beats(goalie.rating, places[1])) {
        places[2] = places[1];
        places[1] = candidate;
    } else if (beats(goalie.rating, places[2])) {
        places[2] = candidate;
    }
}

} // namespace

std::optional<std::string> winning_team(const std::vector<GoalieEntry>& goalies)
{
    std::optional<std::string> winner;
    for (const GoalieEntry& goalie : goalies) {
        if (goalie.statistics[goalie_stat::W] == 1)
            winner = goalie.team_code;
    }
    return winner;
}

std::int16_t goal_margin(const std::vector<GoalieEntry>& goalies)
{
    // Starts at zero so that goalies not in the list count nothing in the difference below.
    std::int16_t against[MAX_GOALIES] = {};
    for (std::size_t i = 0; i < goalies.size() && i < MAX_GOALIES; ++i)
        against[i] = goalies[i].statistics[goalie_stat::GA];
    const std::int16_t difference
        = sum16(sum16(sum16(against[0], against[1]), -against[2]), -against[3]);
    const auto margin = static_cast<std::int16_t>(std::abs(difference));
    // skater_rating divides by the margin, so it must not be 0.
    return margin == 0 ? std::int16_t { 1 } : margin;
}

float goalie_rating(const GoalieEntry& goalie)
{
    using namespace goalie_stat;
    const auto& s = goalie.statistics;
    // Returns before the division by MINS below.
    if (s[MINS] == 0)
        return 0;
    const float a = stored(2 * s[AST] + double { 5.1f } * s[W] - 2 * s[L] + double { 1.5f } * s[T]);
    // Goals against without EN, scaled to 60 MINS, are measured against 3.2. With GA 4, EN 1 and
    // MINS 60 the term is (3.2 - 3) * 6.4, about 1.28.
    const float b
        = stored((double { 3.2f } - double(sum16(s[GA], -s[EN])) / s[MINS] * 60) * double { 6.4f });
    const float c = stored(double { 13.4f } * s[SO]);
    const std::int16_t shots = sum16(s[SAVES], s[GA]);
    const float save_share = s[SAVES] != 0 ? stored(double(s[SAVES]) / shots) : 0.0f;
    // Crosses zero at a save share of 0.88; 27 saves with 3 GA, a share of 0.9, give about 0.59.
    const float e = stored(double { save_share } * double { 29.49f } - double { 25.9512f });
    float f = 0;
    // These steps add up: 44 saves earn 2.8 and 6.4, and 25 MINS cost 4.5 and 10.4.
    if (s[SAVES] > 34)
        f = stored(double { f } + double { 2.8f });
    if (s[SAVES] > 43)
        f = stored(double { f } + double { 6.4f });
    if (s[MINS] < 51)
        f = stored(double { f } - double { 4.5f });
    if (s[MINS] < 30)
        f = stored(double { f } - double { 10.4f });
    return stored((double { a } + b + c + e + f) * double { 1.189f });
}

float skater_rating(
    const SkaterEntry& skater, std::int16_t margin, const std::optional<std::string>& winner)
{
    using namespace skater_stat;
    const auto& s = skater.statistics;
    const float a
        = stored(double { 5.96f } * s[GLS] + double { 3.51f } * s[AST] + double { 2.2f } * s[GTG]);
    const float b = stored(double { 1.76f } * s[PLUS_MINUS]
        + double { 0.392f } * sum16(s[FOW], -s[FOL]) + double { 3.1f } * s[SHG]);
    const std::int16_t chances = sum16(s[PC], s[PI]);
    // Zero chances would divide by zero. Otherwise the term is positive when PC is more than 0.75
    // of the chances: PC 4 and PI 1 give (0.872 - 0.8175) * 5, about 0.27.
    const float c = chances == 0
        ? 0.0f
        : stored((double(s[PC]) / chances * double { 1.09f } - double { 0.8175f }) * chances);
    const float d
        = stored(s[HITS] / double { 1.87f } + sum16(s[CW], -s[CL]) / double { 1.85f } + c);
    float e = 0;
    // A GWG is worth less the wider the margin: 7.21 at margin 1, about 2.4 at margin 3.
    e = stored(e + double(s[GWG]) / margin * double { 7.21f });
    // Both PIM steps apply above 12, so 13 PIM cost 8.1 in all.
    if (s[PIM] > 6)
        e = stored(double { e } - double { 2.2f });
    if (s[PIM] > 12)
        e = stored(double { e } - double { 5.9f });
    if (s[SHOTS] > 6)
        e = stored(double { e } + double { 1.51f });
    if (s[MIN] > 21 && s[PLUS_MINUS] > 0)
        e = stored(double { e } + double { 1.95f });
    float rating = stored(double { a } + b + d + e);
    if (winner && skater.team_code == *winner)
        rating = stored(double { rating } * double { 1.16f });
    return rating;
}

void rate_players(GamePlayers& players)
{
    // Winner and margin come from the goalies' statistics, not their ratings, and are worked out
    // once for all skaters.
    const std::optional<std::string> winner = winning_team(players.goalies);
    const std::int16_t margin = goal_margin(players.goalies);
    for (GoalieEntry& goalie : players.goalies)
        goalie.rating = goalie_rating(goalie);
    for (SkaterEntry& skater : players.skaters)
        skater.rating = skater_rating(skater, margin, winner);
}

// Reads the stored ratings, so rate_players has to run first.
Stars select_stars(const GamePlayers& players)
{
    std::array<Place, 3> places {};
    for (std::size_t i = 0; i < players.skaters.size(); ++i) {
        const SkaterEntry& skater = players.skaters[i];
        if (i < places.size()) {
            places[i] = place_of(skater);
            // The first three skaters fill the places unsorted; from this sort on places[2] is the
            // lowest, and a later skater need only beat that one.
            if (i + 1 == places.size())
                sort_places(places);
        } else if (beats(skater.rating, places[2])) {
            places[2] = place_of(skater);
            sort_places(places);
        }
    }
    // With fewer than three skaters the loop never sorted, and insert_goalie relies on the order.
    if (players.skaters.size() < places.size())
        sort_places(places);
    for (const GoalieEntry& goalie : players.goalies)
        insert_goalie(places, goalie);

    Stars stars;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].taken)
            stars[i]
                = Star { true, *places[i].display_name, *places[i].team_code, places[i].score };
    }
    return stars;
}
