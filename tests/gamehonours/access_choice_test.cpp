// The choice between mapping a run and reading its records, fed with made-up costs: which way each
// run takes, as a string of M (mapped) and r (read).
#include "access_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int RECORDS = 256;

// The ways of `runs` runs, each costing what `cost(mapped, run)` says a record.
std::string ways(int runs, const std::function<std::uint64_t(bool, int)>& cost)
{
    AccessChoice choice;
    std::string taken;
    for (int run = 0; run < runs; ++run) {
        const bool mapped = choice.map_next();
        taken += mapped ? 'M' : 'r';
        choice.weigh(mapped, cost(mapped, run) * RECORDS, RECORDS);
    }
    return taken;
}

std::string repeated(char way, int times)
{
    return std::string(static_cast<std::size_t>(times), way);
}

} // namespace

TEST(AccessChoice, TriesBothWaysThenKeepsTheCheaperAndTriesTheOtherEverLessOften)
{
    const std::string after_both = repeated('M', 4) + "r" + repeated('M', 8) + "r"
        + repeated('M', 16) + "r" + repeated('M', 32) + "r" + repeated('M', 32) + "r";
    EXPECT_EQ(ways(2 + static_cast<int>(after_both.size()),
                  [](bool mapped, int) -> std::uint64_t { return mapped ? 300 : 1'000; }),
        "Mr" + after_both);

    std::string reads_won = after_both;
    for (char& way : reads_won)
        way = way == 'M' ? 'r' : 'M';
    EXPECT_EQ(ways(2 + static_cast<int>(reads_won.size()),
                  [](bool mapped, int) -> std::uint64_t { return mapped ? 1'000 : 300; }),
        "Mr" + reads_won);
}

TEST(AccessChoice, TurnsWhenTheWayInUseGetsDearerOrTheOtherWinsATry)
{
    // Mapping pays for the first 20 runs only: after two dear runs the choice turns to reads, and
    // the next try of mapping, four runs later, loses.
    EXPECT_EQ(ways(30,
                  [](bool mapped, int run) -> std::uint64_t {
                      return mapped ? (run < 20 ? 300 : 3'000) : 1'000;
                  }),
        "Mr"
        "MMMMr"
        "MMMMMMMMr"
        "MMMMMM"
        "rrrr"
        "M"
        "rrr");
    // Reads pay until run 10; the try of mapping at run 14 wins, and mapping is kept.
    EXPECT_EQ(ways(20,
                  [](bool mapped, int run) -> std::uint64_t {
                      return mapped ? (run < 10 ? 3'000 : 300) : 1'000;
                  }),
        "Mr"
        "rrrr"
        "M"
        "rrrrrrrr"
        "M"
        "MMMM");
}

TEST(AccessChoice, ARunThatCostNothingMeasurableStillCountsAsTried)
{
    AccessChoice choice;
    ASSERT_TRUE(choice.map_next());
    choice.weigh(true, 0, RECORDS);
    EXPECT_FALSE(choice.map_next());
    choice.weigh(false, 0, 0);
    // Both tried and as cheap: reads are kept, mapping tried again later.
    EXPECT_FALSE(choice.map_next());
}
