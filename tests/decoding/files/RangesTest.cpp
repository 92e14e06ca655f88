/*
 * Checks half-open ranges: each table row takes one range out of the same two spans and compares
 * what is left, then a lone span is asked what it covers and meets.
 */
#include "decoding/files/Ranges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// The ranges a file holds, as a copy of bytes already there is judged by them.
TEST(TRanges, TakesRangesOutAndTellsWhatTheyCoverAndMeet) {
    using TSpans = std::vector<std::pair<std::int64_t, std::int64_t>>;
    const struct {
        const char* What;
        std::int64_t Start, End;
        TSpans Left;
    } cases[] = {
        {"nothing", 40, 40, {{10, 50}, {60, 70}}},
        {"a middle", 20, 30, {{10, 20}, {30, 50}, {60, 70}}},
        {"a start", 10, 30, {{30, 50}, {60, 70}}},
        {"an end", 30, 50, {{10, 30}, {60, 70}}},
        {"across a gap", 40, 65, {{10, 40}, {65, 70}}},
        {"all", 0, 100, {}},
        {"only a gap", 50, 60, {{10, 50}, {60, 70}}},
    };
    for (const auto& c : cases) {
        // Remove changes the set, so each row starts from a fresh one.
        TRanges ranges;
        ranges.Add(10, 50);
        ranges.Add(60, 70);
        ranges.Remove(c.Start, c.End);
        EXPECT_EQ(ranges.Spans(), c.Left) << c.What;
    }
    TRanges ranges;
    ranges.Add(10, 50);
    EXPECT_TRUE(ranges.Covers(10, 50));
    EXPECT_TRUE(ranges.Covers(20, 30));
    EXPECT_FALSE(ranges.Covers(5, 30));
    EXPECT_FALSE(ranges.Covers(20, 51));
    // An empty range is neither covered nor met, even inside a span.
    EXPECT_FALSE(ranges.Covers(20, 20));
    EXPECT_TRUE(ranges.Meets(49, 60));
    // The end is exclusive: 49 is the last number in 10 to 50, so a range from 50 meets nothing.
    EXPECT_FALSE(ranges.Meets(50, 60));
    EXPECT_FALSE(ranges.Meets(0, 10));
    EXPECT_TRUE(ranges.Meets(0, 11));
    EXPECT_FALSE(ranges.Meets(20, 20));
}
