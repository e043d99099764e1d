/*
 * Tasks gather in one mutex-guarded vector, and running or dropping them starts by swapping it
 * with an empty local one, so the lock is held just for the swap.
 */
#include "engine/platform/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Main() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(std::function<void()> task) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!task) return;
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex);
        // Tasks run unlocked because std::mutex is not recursive and a task may call Post. With A
        // and B taken here, a C posted by A stays in tasks and the result is 2.
        batch.swap(tasks);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("Main-thread callback threw: ") + e.what());
        } catch (...) {
            Log::Error("Main-thread callback threw a non-standard exception");
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex);
    return tasks.size();
}

std::size_t MainThreadQueue::Discard() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(tasks);
    }
    // Destroyed outside the lock: a captured object's destructor may post.
    return dropped.size();
}

}  // namespace engine
