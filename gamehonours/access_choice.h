// Which of two ways a thread comes to its next run of records: a mapping of the run, or a read of
// each record. What each costs depends on how the file's pages sit in memory, which depends on how
// they came there and can differ along the file, so the choice is made by what each way last cost
// the thread itself.
#pragma once

#include <array>
#include <cstdint>

class AccessChoice {
public:
    // Whether the next run is mapped: at first each way once, mapping first; then the way that
    // costs less a record, as its last runs went, and now and then the other once more, after
    // twice as many runs each time it loses again (from FEWEST_RUNS_BETWEEN_TRIES up to
    // MOST_RUNS_BETWEEN_TRIES).
    bool map_next() const;
    // What a run of `records` cost, read the way given: `nanoseconds` of the thread's processor
    // time.
    void weigh(bool mapped, std::uint64_t nanoseconds, int records);

    static constexpr int FEWEST_RUNS_BETWEEN_TRIES = 4;
    static constexpr int MOST_RUNS_BETWEEN_TRIES = 32;

private:
    // Per record, by way (index 1: mapped), its later runs weighing more; 0 while the way has not
    // been tried.
    std::array<std::uint64_t, 2> cost_ {};
    bool mapping_ = true; // the way used between tries
    bool last_mapped_ = false; // the way of the last run weighed
    int runs_before_try_ = 0; // of the other way
    int runs_between_tries_ = FEWEST_RUNS_BETWEEN_TRIES;
};
