#include "access_choice.h"

#include <algorithm>

bool AccessChoice::map_next() const
{
    if (cost_[1] == 0)
        return true;
    if (cost_[0] == 0)
        return false;
    return runs_before_try_ == 0 ? !mapping_ : mapping_;
}

void AccessChoice::weigh(bool mapped, std::uint64_t nanoseconds, int records)
{
    const bool both_known_before = cost_[0] != 0 && cost_[1] != 0;
    const bool tried = both_known_before && mapped != mapping_;
    // A run that follows one of the same way moves the way's cost by a quarter of the difference:
    // one run that meets a part of the file lying otherwise, or a slow moment of the system, does
    // not turn the choice. Any other gives the way's cost, which is older than the runs between.
    const std::uint64_t per_record
        = std::max<std::uint64_t>(nanoseconds / static_cast<unsigned>(std::max(records, 1)), 1);
    std::uint64_t& cost = cost_[mapped ? 1 : 0];
    cost = cost != 0 && mapped == last_mapped_
        ? std::max<std::uint64_t>((3 * cost + per_record) / 4, 1)
        : per_record;
    last_mapped_ = mapped;
    if (cost_[0] == 0 || cost_[1] == 0)
        return;
    const bool mapping_cheaper = cost_[1] < cost_[0];
    if (tried) {
        runs_between_tries_ = mapping_cheaper == mapped
            ? FEWEST_RUNS_BETWEEN_TRIES
            : std::min(2 * runs_between_tries_, MOST_RUNS_BETWEEN_TRIES);
    } else if (mapping_cheaper != mapping_) {
        // The way in use became dearer than the other was: the other is used, and soon weighed
        // against this one again.
        runs_between_tries_ = FEWEST_RUNS_BETWEEN_TRIES;
    }
    if (!both_known_before || tried || mapping_cheaper != mapping_)
        runs_before_try_ = runs_between_tries_;
    else if (runs_before_try_ > 0)
        --runs_before_try_;
    mapping_ = mapping_cheaper;
}
