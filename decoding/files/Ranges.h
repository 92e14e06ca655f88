#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

// Byte ranges of a file, each [start, end), merged where they meet or overlap.
class TRanges {
  public:
    void Add(std::int64_t start, std::int64_t end);
    // Takes [start, end) out of the ranges.
    void Remove(std::int64_t start, std::int64_t end);
    // Whether one range holds all of [start, end), which is not empty.
    bool Covers(std::int64_t start, std::int64_t end) const;
    // Whether any range holds a byte of [start, end).
    bool Meets(std::int64_t start, std::int64_t end) const;
    // The pieces of [0, size) that no range covers, in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> Gaps(std::int64_t size) const;
    // The ranges, in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> Spans() const {
        return {FRanges.begin(), FRanges.end()};
    }
    // Where the last range ends, 0 when there is none.
    std::int64_t End() const { return FRanges.empty() ? 0 : std::prev(FRanges.end())->second; }

  private:
    std::map<std::int64_t, std::int64_t> FRanges; // start -> end
};
