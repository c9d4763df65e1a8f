/*
 * Checks thread placement by narrowing the test's own thread to two cores, starting two threads
 * and letting each read its core mask before and after release. A shared flag holds the threads
 * back until both are placed, and their findings are compared only after both are joined. The mask
 * is restored at the end, as it would otherwise outlast the test.
 */
#include "platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <set>
#include <thread>
#include <vector>

namespace {

std::set<int> cores_of(const cpu_set_t& set)
{
    std::set<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &set))
            cores.insert(core);
    }
    return cores;
}

std::set<int> own_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    return cores_of(set);
}

void run_on(const std::set<int>& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int core : cores)
        CPU_SET(core, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

} // namespace

TEST(ThreadPlacement, PlacedThreadsStartOnCoresOfTheirOwnAndMayRunOnAllAgainOnceReleased)
{
    const std::set<int> before = own_cores();
    if (before.size() < 2)
        GTEST_SKIP() << "one core";
    const std::set<int> two = { *before.begin(), *std::next(before.begin()) };
    // New threads inherit this mask, so any narrower one they see comes from place().
    run_on(two);
    {
        ThreadPlacement placement;
        std::atomic<bool> placed = false;
        struct Seen {
            std::set<int> placed_on;
            std::set<int> released_on;
        };
        // Sized before the threads start, so their references stay valid; each thread writes only
        // its own element.
        std::vector<Seen> seen(2);
        std::vector<std::thread> threads;
        for (Seen& mine : seen) {
            threads.emplace_back([&] {
                // Without this wait a thread could read its mask before place() had narrowed it.
                while (!placed.load())
                    std::this_thread::yield();
                mine.placed_on = own_cores();
                placement.release();
                mine.released_on = own_cores();
            });
            placement.place(threads.back());
        }
        placed = true;
        for (std::thread& thread : threads)
            thread.join();
        // The first goes to the core that the starting thread was not on, the second to that one.
        EXPECT_EQ(seen[0].placed_on.size(), 1u);
        EXPECT_EQ(seen[1].placed_on.size(), 1u);
        std::set<int> both = seen[0].placed_on;
        both.insert(seen[1].placed_on.begin(), seen[1].placed_on.end());
        EXPECT_EQ(both, two);
        EXPECT_EQ(seen[0].released_on, two);
        EXPECT_EQ(seen[1].released_on, two);
    }
    run_on(before);
}
