/*
 * Exercises a queue that takes functions from any thread and runs them on the thread that calls
 * Drain. A drain handles the items present when it starts, in posting order, and returns how many
 * it ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Vyn_MainLoopQueue.h"

TEST(MainLoopQueue, DrainRunsInOrderAndCounts) {
    TVynMainLoopQueue q;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) q.Post([&seen, i] { seen.push_back(i); });
    q.Post(nullptr); // an empty function is not queued
    EXPECT_EQ(q.Pending(), 3u);
    EXPECT_EQ(q.Drain(), 3u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(q.Drain(), 0u);
}

TEST(MainLoopQueue, ItemPostedWhileDrainingWaitsForNextDrain) {
    TVynMainLoopQueue q;
    int runs = 0;
    // The item posts itself again, so a drain that ran until the queue was empty would never
    // return.
    std::function<void()> again = [&] {
        ++runs;
        q.Post(again);
    };
    q.Post(again);
    EXPECT_EQ(q.Drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.Pending(), 1u);
    q.Clear();
    EXPECT_EQ(q.Drain(), 0u);
}

TEST(MainLoopQueue, ThrowingItemKeepsTheRestQueued) {
    TVynMainLoopQueue q;
    int after = 0;
    q.Post([] { throw std::runtime_error("boom"); });
    q.Post([&] { ++after; });
    // The throwing item is used up: the next drain runs just the one behind it.
    EXPECT_THROW(q.Drain(), std::runtime_error);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(q.Drain(), 1u);
    EXPECT_EQ(after, 1);
}

TEST(MainLoopQueue, ManyThreadsPostWhileMainDrains) {
    TVynMainLoopQueue q;
    int total = 0; // touched by the main thread only
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 500; ++i) q.Post([&total] { ++total; });
            ++done;
        });
    while (done < 4) q.Drain();
    for (auto& p : posters) p.join();
    // The loop can end with items still queued after its last drain, so one more is needed once
    // the posters are joined, giving 4 * 500.
    q.Drain();
    EXPECT_EQ(total, 2000);
}
