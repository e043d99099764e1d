/*
 * Checks the publisher SDK's two start-up events, loaded and then ready, from Start through the
 * queue to the listeners. Nothing is delivered before a drain, and listeners subscribed before
 * Start may leave at any point up to their turn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/DesktopPublisherSdk.h"

namespace engine {
namespace {

TEST(DesktopPublisherSdk, LoadedThenReadyReachListenersAtTheNextDrain) {
    MainThreadQueue queue;
    DesktopPublisherSdk sdk(queue);
    // A failed load is still followed by the ready event; the false is printed as 0 in the
    // expected text.
    sdk.SetLoadOutcome(false, "timeout");
    std::vector<std::string> heard;
    sdk.SubscribeLoaded([&](bool ok, const std::string& error) {
        heard.push_back("loaded " + std::to_string(ok) + " " + error);
    });
    sdk.SubscribeReady([&] { heard.push_back("ready"); });
    const int gone = sdk.SubscribeReady([&] { heard.push_back("unsubscribed listener"); });
    sdk.Unsubscribe(gone);

    sdk.Start();
    sdk.Start();  // once per process
    EXPECT_TRUE(heard.empty());
    queue.Drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded 0 timeout", "ready"}));
    queue.Drain();
    EXPECT_EQ(heard.size(), 2u);
}

TEST(DesktopPublisherSdk, ListenersMayLeaveDuringDeliveryAndTheSdkMayGoFirst) {
    MainThreadQueue queue;
    auto sdk = std::make_unique<DesktopPublisherSdk>(queue);
    int second = 0;
    int token = 0;
    // Captures the token by reference, because the second listener's token is assigned only on the
    // next line. By delivery it holds the real value.
    sdk->SubscribeReady([&] { sdk->Unsubscribe(token); });
    token = sdk->SubscribeReady([&] { ++second; });
    sdk->Start();
    queue.Drain();
    EXPECT_EQ(second, 0) << "unsubscribed by an earlier listener of the same event";

    auto other = std::make_unique<DesktopPublisherSdk>(queue);
    int ready = 0;
    other->SubscribeReady([&] { ++ready; });
    other->Start();
    other.reset();
    queue.Drain();  // the queued events do not touch the destroyed SDK
    EXPECT_EQ(ready, 1);
}

}  // namespace
}  // namespace engine
