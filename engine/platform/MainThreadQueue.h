#pragma once
// Hands work from any thread to the main thread. Platform services (advertising, publisher and
// store SDKs) finish their work on threads of their own; the game's callbacks change scene objects
// and progress, which only the main thread may touch. They are posted here and run when the app
// loop drains the queue, once a frame.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    // The queue the app loop drains. Tests build their own.
    static MainThreadQueue& Main();

    // Safe from any thread, including from a callback that is running inside Drain().
    void Post(std::function<void()> task);

    // Main thread only. Runs, in posting order, the tasks posted before this call; tasks they post
    // wait for the next drain, so a callback that re-posts itself cannot stall a frame. A task that
    // throws is logged and the rest still run. Returns how many tasks ran.
    std::size_t Drain();

    std::size_t Pending() const;

    // Drops the pending tasks without running them, as the end of a process does; returns how
    // many there were. For a program that runs several sessions one after the other: callbacks
    // meant for a finished session must not reach the next one.
    std::size_t Discard();

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

}  // namespace engine
