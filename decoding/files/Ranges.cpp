/*
 * Keeps half-open byte ranges in a map from start to end, where no two stored ranges overlap or
 * touch. Add merges and Remove trims to keep that true, and Covers and Meets rely on it: one
 * lookup and the range before it decide.
 */
#include "decoding/files/Ranges.h"

#include <algorithm>
#include <iterator>

void TRanges::Add(std::int64_t start, std::int64_t end) {
    if (start >= end)
        return;
    // Data mostly comes in order: the common case only extends the last range.
    if (!FRanges.empty()) {
        auto last = std::prev(FRanges.end());
        if (last->first <= start && start <= last->second) {
            last->second = std::max(last->second, end);
            return;
        }
    }
    // The range before may hold or touch start, so it is merged too: with [0, 10) and [20, 30),
    // adding [10, 20) leaves only [0, 30).
    auto next = FRanges.upper_bound(start);
    if (next != FRanges.begin() && std::prev(next)->second >= start) {
        --next;
        start = next->first;
        end = std::max(end, next->second);
    }
    while (next != FRanges.end() && next->first <= end) {
        end = std::max(end, next->second);
        next = FRanges.erase(next);
    }
    FRanges[start] = end;
}

void TRanges::Remove(std::int64_t start, std::int64_t end) {
    if (start >= end)
        return;
    auto next = FRanges.upper_bound(start);
    if (next != FRanges.begin() && std::prev(next)->second > start) {
        const auto before = std::prev(next);
        // Read before the trim overwrites it: removing [3, 5) from [0, 10) leaves [0, 3) and [5,
        // 10).
        const std::int64_t stop = before->second;
        before->second = start;
        if (before->first == start)
            FRanges.erase(before);
        if (stop > end)
            FRanges[end] = stop;
    }
    while (next != FRanges.end() && next->first < end) {
        if (next->second > end)
            FRanges[end] = next->second;
        // A remainder just stored at end comes next here and stops the loop.
        next = FRanges.erase(next);
    }
}

bool TRanges::Covers(std::int64_t start, std::int64_t end) const {
    const auto next = FRanges.upper_bound(start);
    return start < end && next != FRanges.begin() && std::prev(next)->second >= end;
}

bool TRanges::Meets(std::int64_t start, std::int64_t end) const {
    // Of the ranges that start before end, the last also reaches furthest, so it alone decides.
    const auto next = FRanges.lower_bound(end);
    return start < end && next != FRanges.begin() && std::prev(next)->second > start;
}

std::vector<std::pair<std::int64_t, std::int64_t>> TRanges::Gaps(std::int64_t size) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
    std::int64_t at = 0;
    for (const auto& [start, end] : FRanges) {
        if (start >= size)
            break;
        if (start > at)
            gaps.emplace_back(at, start);
        at = std::max(at, end);
    }
    if (at < size)
        gaps.emplace_back(at, size);
    return gaps;
}
