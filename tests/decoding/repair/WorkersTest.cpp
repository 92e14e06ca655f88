/*
 * Runs a job on a group of workers twice over and checks that each number comes once, each on a
 * thread that is not the caller's, and checks how many threads a request gives.
 */
#include "decoding/repair/Workers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using ::testing::ElementsAreArray;

TEST(TWorkers, RunsEachJobOnAThreadOfItsOwnEveryTime) {
    TWorkers workers(3);
    ASSERT_EQ(workers.Count(), 3u);
    for (int round = 0; round < 2; ++round) {
        std::mutex mutex;
        std::vector<unsigned> numbers;
        std::set<std::thread::id> threads;
        workers.Start([&](unsigned number) {
            // The job runs on three threads at once, and they share both containers.
            const std::lock_guard lock(mutex);
            numbers.push_back(number);
            threads.insert(std::this_thread::get_id());
        });
        // Only after this may the containers be read without the lock.
        workers.Wait();
        std::sort(numbers.begin(), numbers.end());
        EXPECT_THAT(numbers, ElementsAreArray(std::vector<unsigned>{0, 1, 2}));
        EXPECT_EQ(threads.size(), 3u);
        EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
    }
}

// The repair runs on every core, unless its caller asks for a number of threads.
TEST(ThreadsFor, GivesOnePerCoreWhenAskedForNoneAndElseTheNumberAsked) {
    // hardware_concurrency may give 0 where it cannot tell.
    EXPECT_EQ(ThreadsFor(0), std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(ThreadsFor(1), 1u);
    EXPECT_EQ(ThreadsFor(5), 5u);
}
