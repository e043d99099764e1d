#pragma once
// Publisher SDK of desktop builds: Start() reports "loaded" (with the configured outcome) and then
// "ready" through the main-thread queue, as the real SDK does some frames after launch. Listeners
// present when the queue is drained receive them; later ones do not, since both events happen
// once per process.

#include <map>
#include <memory>

#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PublisherSdk.h"

namespace engine {

class DesktopPublisherSdk final : public PublisherSdk {
public:
    explicit DesktopPublisherSdk(MainThreadQueue& mainQueue = MainThreadQueue::Main());

    // What the "loaded" event reports; by default a configuration that loaded.
    void SetLoadOutcome(bool configLoaded, std::string error);
    // Queues both events; a second call does nothing.
    void Start();
    bool Started() const { return started; }

    int SubscribeLoaded(PublisherLoadedHandler handler) override;
    int SubscribeReady(PublisherReadyHandler handler) override;
    void Unsubscribe(int token) override;

private:
    // Shared with the queued events, so the SDK may go away before the queue is drained.
    struct Listeners {
        int nextToken = 1;
        std::map<int, PublisherLoadedHandler> loaded;
        std::map<int, PublisherReadyHandler> ready;
    };

    MainThreadQueue& queue;
    std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();
    bool configLoaded = true;
    std::string loadError;
    bool started = false;
};

}  // namespace engine
