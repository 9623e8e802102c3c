/*
 * Holds callbacks in a mutex-guarded deque between posting threads and the draining one; the lock
 * covers queue access, not the run of an item.
 */
#include "Vyn_MainLoopQueue.h"

#include <utility>

TVynMainLoopQueue gMainLoopQueue;

void TVynMainLoopQueue::Post(std::function<void()> Item) {
    // An empty std::function would throw std::bad_function_call once Drain ran it.
    if (!Item) return;
    std::lock_guard<std::mutex> guard(Lock);
    Items.push_back(std::move(Item));
}

size_t TVynMainLoopQueue::Drain() {
    size_t due;
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Fixed before the loop: with 3 queued and one of them posting again, 3 run and 1 stays.
        due = Items.size();
    }
    size_t ran = 0;
    while (ran < due) {
        std::function<void()> item;
        {
            std::lock_guard<std::mutex> guard(Lock);
            if (Items.empty()) break; // cleared meanwhile
            item = std::move(Items.front());
            Items.pop_front();
        }
        // Run outside the lock: the item may post, and scanners must never wait on us here.
        ++ran;
        item();
    }
    return ran;
}

size_t TVynMainLoopQueue::Pending() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Items.size();
}

void TVynMainLoopQueue::Clear() {
    std::lock_guard<std::mutex> guard(Lock);
    Items.clear();
}
