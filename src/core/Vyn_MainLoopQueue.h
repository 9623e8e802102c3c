#pragma once
// The one queue through which the background scanners hand work to the main thread.
// Any thread posts; only the main loop drains.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class TVynMainLoopQueue {
public:
    // Thread-safe.
    void Post(std::function<void()> Item);

    // Main thread only: runs the items that were posted before the call, in order, and
    // returns how many ran. Items posted while draining wait for the next call, so an item
    // that posts again cannot keep the loop here. If an item throws, the items after it
    // stay queued and the exception reaches the caller.
    size_t Drain();

    // Thread-safe; a snapshot only.
    size_t Pending() const;

    // Drops everything queued without running it (tests, shutdown).
    void Clear();

private:
    mutable std::mutex Lock;
    std::deque<std::function<void()>> Items;
};

extern TVynMainLoopQueue gMainLoopQueue;
