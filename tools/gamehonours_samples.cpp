// Invented sample files for gamehonours: a GAMEFILE.DAT of a dozen games between six invented
// teams. Every team dresses two goalies and eighteen skaters; goals, shots, saves and goals against
// add up, one game holds two skaters with the same line so that they tie for a star place, and one
// game ends 0-0 without a winner.
#include "samples.h"

#include "little_endian.h"
#include "record_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Builds a sample game file from fixed tables and repeatable dice. For each game, the goals are
// drawn first with their scorers, assists and plus and minus, then the rest of the play is filled
// in, and the goalies' figures are derived last from the finished shot totals. That order matters,
// because each step reads sums that the earlier ones leave in the two team sheets. The sheets are
// then laid out as bytes in one fixed-size record per game, and the records are written one after
// another.
struct SampleTeam {
    const char* place;
    const char* nickname;
    const char* code;
};

constexpr SampleTeam TEAMS[] = {
    { "Ashford", "Foxes", "ASH" },
    { "Brookvale", "Rams", "BRK" },
    { "Calder Bay", "Pike", "CAL" },
    { "Dunmore", "Owls", "DUN" },
    { "Eastmere", "Hawks", "EAS" },
    { "Fenwick", "Bears", "FEN" },
};
constexpr int TEAM_COUNT = 6;

constexpr const char* GIVEN_NAMES[]
    = { "Arlo", "Bram", "Cole", "Dane", "Emil", "Finn", "Gus", "Hale", "Ivo", "Jory", "Kit", "Lars",
          "Milo", "Ned", "Otto", "Piet", "Quin", "Rolf", "Sten", "Tove" };
constexpr const char* FAMILY_NAMES[]
    = { "Marlow", "Brevik", "Colquhoun", "Delane", "Eskildsen", "Farrant", "Gorlitz", "Hemsby",
          "Ingleby", "Jessop", "Kettering", "Lindqvist", "Mabry", "Norcott", "Oakshott", "Pellow",
          "Quarrie", "Rudd", "Stannard", "Thorley", "Ulverston", "Varga", "Whitlock", "Yardley" };

constexpr int GOALIES_PER_TEAM = 2;
constexpr int SKATERS_PER_TEAM = 18;
constexpr int CENTRES = 4; // skaters 0 to 3 take the faceoffs

struct SampleGame {
    int home; // the first team block
    int visitors; // the second team block
    int home_goals;
    int visitor_goals;
    const char* description;
};

// A game's place in this table seeds its dice, so a game put in before others changes the drawn
// figures of those after it, and moves the one that TIE_GAME points at. New games are best added
// at the end.
constexpr SampleGame GAMES[] = {
    { 0, 1, 4, 2, "Opening night" },
    { 2, 3, 3, 5, "Week 1, Saturday" },
    { 4, 5, 2, 2, "Week 1, Sunday matinee" },
    { 1, 2, 6, 1, "Week 2, the snowstorm game" },
    { 3, 0, 0, 0, "Week 2, goaltenders' duel" },
    { 5, 4, 3, 4, "Week 3" },
    { 0, 2, 5, 3, "Week 3, rivalry night" },
    { 1, 3, 2, 3, "Week 4" },
    { 4, 0, 1, 0, "Week 4, late start" },
    { 2, 5, 7, 4, "Week 5, a shootout of a game" },
    { 3, 4, 2, 1, "Week 5, holiday game" },
    { 5, 1, 3, 3, "Week 6, season finale" },
};
// In this game home skaters 5 and 9 score two goals each and share one line, so their ratings tie.
constexpr std::size_t TIE_GAME = 6;
// Skater indexes in goal order, as many as the five home goals of that game. The winning goal is
// the fourth (3 visitor goals + 1), which falls to skater 2, so neither of the tied pair carries a
// game-winning goal that copying one line over the other would double or lose.
const std::vector<int> TIE_GAME_SCORERS = { 5, 9, 5, 2, 9 };

// A small fixed generator, so that the sample file is the same on every machine.
struct Dice {
    std::uint32_t state;
    int roll(int sides)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the same
        // everywhere. The result is taken from the upper half because the low bits of such a
        // generator repeat after short periods. It runs from 0 to sides - 1, so sides must be
        // above 0.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(sides));
    }
};

// Everything starts at zero and is counted up by score_goals, then fill_play. Shots include the
// goals, so they are never fewer than them.
struct SkaterLine {
    int goals = 0, assists = 0, shots = 0, faceoffs_won = 0, faceoffs_lost = 0;
    int power_play_goals = 0, short_handed_goals = 0, game_winning_goals = 0, game_tying_goals = 0;
    int plus_minus = 0, penalty_minutes = 0, minutes = 0, hits = 0;
    int checks_won = 0, checks_lost = 0, passes_completed = 0, passes_intercepted = 0;
};

struct GoalieLine {
    int assists = 0, saves = 0, goals_against = 0, minutes = 0, empty_net = 0;
    int won = 0, lost = 0, tied = 0, shutout = 0;
};

// The team's shots stay zero until fill_play sums them from the skaters; the opposing goalie's
// saves are worked out from that sum.
struct TeamSheet {
    std::array<SkaterLine, SKATERS_PER_TEAM> skaters {};
    std::array<GoalieLine, GOALIES_PER_TEAM> goalies {};
    int shots = 0;
};

// The field is blank-padded and has no terminating zero; a text longer than the field is cut at
// its width.
void put_text(std::uint8_t* at, std::size_t width, std::string_view text)
{
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(width, text.size()));
}

void put_i16(std::uint8_t* at, int value) { write_i16le(at, static_cast<std::int16_t>(value)); }
void put_byte(std::uint8_t* at, int value) { *at = static_cast<std::uint8_t>(value); }

// Goals with their scorers and assists; each even-strength goal moves the plus and minus of the
// scorer, the assists and two more skaters of one side, and five skaters of the other.
// The scorers are drawn unless a list of them is given.
void score_goals(TeamSheet& scorers, TeamSheet& opponents, int goals, int winning_goal,
    int tying_goal, const std::vector<int>& fixed_scorers, Dice& dice)
{
    // Goals count from 1, so a winning_goal or tying_goal of 0 matches none. The order of the dice
    // rolls is part of the result: an added or moved roll changes every later draw of the same
    // game, but not other games, which have dice of their own.
    for (int goal = 1; goal <= goals; ++goal) {
        const std::size_t drawn = static_cast<std::size_t>(goal - 1);
        const int scorer
            = drawn < fixed_scorers.size() ? fixed_scorers[drawn] : dice.roll(SKATERS_PER_TEAM);
        SkaterLine& line = scorers.skaters[static_cast<std::size_t>(scorer)];
        ++line.goals;
        ++line.shots;
        if (goal == winning_goal)
            line.game_winning_goals = 1;
        if (goal == tying_goal)
            line.game_tying_goals = 1;
        const bool power_play = dice.roll(4) == 0;
        if (power_play)
            ++line.power_play_goals;
        else if (dice.roll(12) == 0)
            ++line.short_handed_goals;
        // Starting the list with the scorer keeps him from assisting his own goal, and a helper
        // drawn twice is rolled again, so the 0 to 2 assists go to different skaters.
        std::vector<int> on_ice { scorer };
        const int assists = dice.roll(3);
        while (static_cast<int>(on_ice.size()) < 1 + assists) {
            const int helper = dice.roll(SKATERS_PER_TEAM);
            if (std::find(on_ice.begin(), on_ice.end(), helper) == on_ice.end()) {
                ++scorers.skaters[static_cast<std::size_t>(helper)].assists;
                on_ice.push_back(helper);
            }
        }
        // A power-play goal gives no plus or minus. A short-handed one does go on to the counts
        // below.
        if (power_play)
            continue;
        while (on_ice.size() < 5) {
            const int mate = dice.roll(SKATERS_PER_TEAM);
            if (std::find(on_ice.begin(), on_ice.end(), mate) == on_ice.end())
                on_ice.push_back(mate);
        }
        for (int skater : on_ice)
            ++scorers.skaters[static_cast<std::size_t>(skater)].plus_minus;
        // Five neighbouring indexes, wrapped at 18, are always five different skaters, and no dice
        // are needed: goal 1 takes 5 to 9, goal 3 takes 15, 16, 17, 0 and 1.
        for (int i = 0; i < 5; ++i)
            --opponents.skaters[static_cast<std::size_t>((goal * 5 + i) % SKATERS_PER_TEAM)]
                  .plus_minus;
    }
}

// Must run once per sheet and after both score_goals calls, since it adds the shots that missed
// scoring to those of the goals and sums the team's total as it goes.
void fill_play(TeamSheet& sheet, Dice& dice)
{
    int faceoffs_left = 30 + dice.roll(10);
    for (int i = 0; i < SKATERS_PER_TEAM; ++i) {
        SkaterLine& line = sheet.skaters[static_cast<std::size_t>(i)];
        const bool defence = i >= 12;
        line.shots += dice.roll(defence ? 3 : 5);
        if (i < CENTRES) {
            // Each of the first three centres wins at most half of what is left, and the last
            // takes the remainder, so the wins add up to the number drawn. With 34 left, the first
            // can win 0 to 17.
            const int won = i + 1 < CENTRES ? dice.roll(faceoffs_left / 2 + 1) : faceoffs_left;
            faceoffs_left -= won;
            line.faceoffs_won = won;
            line.faceoffs_lost = dice.roll(12);
        }
        // Of ten equal rolls, six give no penalty, three give 2 minutes, and the last gives 4 or
        // 14 on a further roll.
        const int penalty = dice.roll(10);
        line.penalty_minutes = penalty < 6 ? 0 : penalty < 9 ? 2 : (dice.roll(2) == 0 ? 4 : 14);
        line.minutes = defence ? 18 + dice.roll(9) : 11 + dice.roll(10);
        line.hits = dice.roll(6);
        line.checks_won = dice.roll(5);
        line.checks_lost = dice.roll(4);
        line.passes_completed = dice.roll(12);
        line.passes_intercepted = dice.roll(4);
        sheet.shots += line.shots;
    }
}

// The starter plays the whole game and the second goalie's line stays zero. Saves cannot go
// negative, because each goal against was also counted as a shot. A 0-0 game gives both starters a
// tie and a shutout.
void settle_goalies(TeamSheet& sheet, int goals_for, int goals_against, int opponent_shots)
{
    GoalieLine& starter = sheet.goalies[0];
    starter.minutes = 60;
    starter.goals_against = goals_against;
    starter.saves = opponent_shots - goals_against;
    starter.won = goals_for > goals_against ? 1 : 0;
    starter.lost = goals_for < goals_against ? 1 : 0;
    starter.tied = goals_for == goals_against ? 1 : 0;
    starter.shutout = goals_against == 0 ? 1 : 0;
}

void write_skater(std::uint8_t* slot, const SkaterLine& s)
{
    put_byte(slot + GLS_AT, s.goals);
    put_byte(slot + AST_AT, s.assists);
    put_i16(slot + SHOTS_AT, s.shots);
    put_i16(slot + FOW_AT, s.faceoffs_won);
    put_i16(slot + FOL_AT, s.faceoffs_lost);
    put_byte(slot + PPG_AT, s.power_play_goals);
    put_byte(slot + SHG_AT, s.short_handed_goals);
    put_byte(slot + GWG_AT, s.game_winning_goals);
    put_byte(slot + GTG_AT, s.game_tying_goals);
    put_i16(slot + PLUS_MINUS_AT, s.plus_minus);
    put_i16(slot + PIM_AT, s.penalty_minutes);
    put_i16(slot + MIN_AT, s.minutes);
    put_i16(slot + PC_AT, s.passes_completed);
    put_i16(slot + PI_AT, s.passes_intercepted);
    put_i16(slot + CW_AT, s.checks_won);
    put_i16(slot + CL_AT, s.checks_lost);
    put_i16(slot + HITS_AT, s.hits);
    put_byte(slot + POSITION_AT, s.minutes > 17 && s.faceoffs_won == 0 ? 'D' : 'F');
}

void write_goalie(std::uint8_t* slot, const GoalieLine& g)
{
    put_byte(slot + POSITION_AT, GOALIE_POSITION);
    put_byte(slot + AST_AT, g.assists);
    put_i16(slot + SAVES_AT, g.saves);
    put_i16(slot + GA_AT, g.goals_against);
    put_i16(slot + MIN_AT, g.minutes);
    put_byte(slot + W_AT, g.won);
    put_byte(slot + L_AT, g.lost);
    put_byte(slot + T_AT, g.tied);
    put_byte(slot + EN_AT, g.empty_net);
    put_byte(slot + SO_AT, g.shutout);
}

// Names are fixed per team and place on the roster: "K.Marlow" / "Kit" reads as "Marlow, Kit".
void write_name(std::uint8_t* slot, int team, int roster_place, const char* code)
{
    // Within a team no name repeats: the 20 roster places step through 20 given names, and steps
    // of 5 through 24 family names do not come round before 24 places. Team 1, place 3 gives index
    // 10, "Kit", and 26 % 24 = 2, "Colquhoun".
    const std::size_t given
        = static_cast<std::size_t>(team * 7 + roster_place) % std::size(GIVEN_NAMES);
    const std::size_t family
        = static_cast<std::size_t>(team * 11 + roster_place * 5) % std::size(FAMILY_NAMES);
    const std::string first = std::string(1, GIVEN_NAMES[given][0]) + "." + FAMILY_NAMES[family];
    put_text(slot + NAME_1_AT, NAME_WIDTH, first);
    put_text(slot + NAME_2_AT, NAME_WIDTH, GIVEN_NAMES[given]);
    put_text(slot + TEAM_CODE_AT, TEAM_CODE_WIDTH, code);
}

// slot_index is the team's first player slot in the record. Goalies come first, then skaters: with
// slot_index 20, skater 5 lands in slot 20 + 2 + 5 = 27.
void write_team(std::uint8_t* record, std::size_t slot_index, int team, const TeamSheet& sheet)
{
    auto slot_at = [&](std::size_t i) {
        return record + PLAYER_SLOTS_AT + (slot_index + i) * PLAYER_SLOT_SIZE;
    };
    for (int g = 0; g < GOALIES_PER_TEAM; ++g) {
        write_name(slot_at(static_cast<std::size_t>(g)), team, g, TEAMS[team].code);
        write_goalie(
            slot_at(static_cast<std::size_t>(g)), sheet.goalies[static_cast<std::size_t>(g)]);
    }
    for (int s = 0; s < SKATERS_PER_TEAM; ++s) {
        std::uint8_t* slot = slot_at(static_cast<std::size_t>(GOALIES_PER_TEAM + s));
        write_name(slot, team, GOALIES_PER_TEAM + s, TEAMS[team].code);
        write_skater(slot, sheet.skaters[static_cast<std::size_t>(s)]);
    }
}

std::vector<std::uint8_t> make_game(std::size_t index, const SampleGame& game)
{
    Dice dice { static_cast<std::uint32_t>(1993 + 31 * index) };
    TeamSheet home;
    TeamSheet visitors;
    // The winning goal is the one that passes the loser's final score: in a 4-2 game, the winner's
    // third. It is 0 for the side that did not win.
    const int home_winning_goal = game.home_goals > game.visitor_goals ? game.visitor_goals + 1 : 0;
    const int visitor_winning_goal = game.visitor_goals > game.home_goals ? game.home_goals + 1 : 0;
    const bool tied = game.home_goals == game.visitor_goals && game.home_goals > 0;
    const std::vector<int> home_scorers
        = index == TIE_GAME ? TIE_GAME_SCORERS : std::vector<int> {};
    score_goals(home, visitors, game.home_goals, home_winning_goal, tied ? game.home_goals : 0,
        home_scorers, dice);
    score_goals(visitors, home, game.visitor_goals, visitor_winning_goal, 0, {}, dice);
    fill_play(home, dice);
    fill_play(visitors, dice);
    if (index == TIE_GAME) {
        // Both skaters already have two goals, so the copy leaves the team's goals at five. Their
        // shots may differ, though, so the total is summed again before the visitors' goalie gets
        // his saves from it.
        home.skaters[9] = home.skaters[5];
        home.shots = 0;
        for (const SkaterLine& line : home.skaters)
            home.shots += line.shots;
    }
    settle_goalies(home, game.home_goals, game.visitor_goals, visitors.shots);
    settle_goalies(visitors, game.visitor_goals, game.home_goals, home.shots);

    // Zero-filled, so any byte that no field below covers has a fixed value.
    std::vector<std::uint8_t> record(RECORD_SIZE, 0);
    put_text(&record[DESCRIPTION_AT], DESCRIPTION_WIDTH, game.description);
    const SampleTeam& first = TEAMS[game.home];
    const SampleTeam& second = TEAMS[game.visitors];
    put_text(&record[FIRST_TEAM_AT + TEAM_NAME_1_AT], TEAM_NAME_WIDTH, first.place);
    put_text(&record[FIRST_TEAM_AT + TEAM_NAME_2_AT], TEAM_NAME_WIDTH, first.nickname);
    put_text(&record[SECOND_TEAM_AT + TEAM_NAME_1_AT], TEAM_NAME_WIDTH, second.place);
    put_text(&record[SECOND_TEAM_AT + TEAM_NAME_2_AT], TEAM_NAME_WIDTH, second.nickname);
    write_team(record.data(), 0, game.home, home);
    write_team(record.data(), GOALIES_PER_TEAM + SKATERS_PER_TEAM, game.visitors, visitors);
    return record;
}

} // namespace

int write_gamehonours_samples(const std::string& directory)
{
    // Stops the build when a team is added or removed without changing the count.
    static_assert(std::size(TEAMS) == TEAM_COUNT);
    const std::string path = directory + "/GAMEFILE.DAT";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 1;
    bool written = true;
    for (std::size_t i = 0; i < std::size(GAMES) && written; ++i) {
        const std::vector<std::uint8_t> record = make_game(i, GAMES[i]);
        written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    }
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write. The
    // incomplete file is left in place, and only the return value of 1 tells of it.
    if (std::fclose(file) != 0)
        written = false;
    return written ? 0 : 1;
}
