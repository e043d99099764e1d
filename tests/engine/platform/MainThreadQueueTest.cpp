/*
 * Tests the queue that carries work from any thread to the one that drains it. Post adds a task,
 * Drain runs those waiting and returns their number, and Discard drops them unrun. Tasks posted
 * while a drain or discard is under way wait for a later drain.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"

namespace engine {
namespace {

TEST(MainThreadQueue, WorkPostedElsewhereRunsOnTheDrainingThreadAtTheNextDrain) {
    MainThreadQueue queue;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int runs = 0;
    std::thread worker([&] {
        queue.Post([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
    });
    // Joining first guarantees that the post has happened and makes the later reads of the shared
    // variables orderly.
    worker.join();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(queue.Drain(), 0u);
    EXPECT_EQ(runs, 1);
}

TEST(MainThreadQueue, ManyProducersLoseNothingAndKeepEachOnesOrder) {
    MainThreadQueue queue;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> done{false};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            // The tasks write to "seen" without a lock, since they all run on the draining thread;
            // t and i are copied because the loops move on.
            for (int i = 0; i < kPerThread; ++i) queue.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    // Drain while they post, as the frame loop would.
    std::thread joiner([&] {
        for (auto& p : producers) p.join();
        done = true;
    });
    while (!done) queue.Drain();
    joiner.join();
    // Picks up tasks posted after the loop's last drain but before "done" was seen.
    queue.Drain();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST(MainThreadQueue, PostsFromATaskWaitForTheNextDrainAndThrowsAreContained) {
    MainThreadQueue queue;
    LogCapture cap;
    std::vector<std::string> order;
    queue.Post([&] {
        order.push_back("first");
        queue.Post([&] { order.push_back("reposted"); });
    });
    queue.Post([] { throw std::runtime_error("reward failed"); });
    queue.Post([&] { order.push_back("after throw"); });
    // The throwing task counts as run, while the reposted one does not: three now, one in the next
    // drain.
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "after throw"}));
    EXPECT_TRUE(cap.ContainsError("reward failed"));
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order.back(), "reposted");
}

TEST(MainThreadQueue, DiscardDropsPendingTasksUnrunAndLaterPostsStillRun) {
    MainThreadQueue queue;
    int runs = 0;
    queue.Post([&] { ++runs; });
    // A task holding the last reference to something that posts when it goes.
    auto poster = std::shared_ptr<int>(new int(0), [&](int* p) {
        delete p;
        queue.Post([&] { runs += 10; });
    });
    queue.Post([poster] {});
    // Leaves the queued task with the last reference, so the deleter runs, and posts, while
    // Discard is destroying the task. Discard must cope with a Post from inside itself.
    poster.reset();
    EXPECT_EQ(queue.Discard(), 2u);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(queue.Pending(), 1u) << "what the dropped task posted on its way out";
    EXPECT_EQ(queue.Drain(), 1u);
    // Exactly 10, not 11: the first task's increment was dropped and only the deleter's task ran.
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(queue.Discard(), 0u);
}

}  // namespace
}  // namespace engine
