#pragma once
// The publisher's SDK: it loads its remote configuration and then reports that it is ready.
// The game only listens to the two events. Handlers run on the main thread.

#include <functional>
#include <string>

namespace engine {

// configLoaded: the remote configuration arrived; error: why not, empty on success.
using PublisherLoadedHandler = std::function<void(bool configLoaded, const std::string& error)>;
using PublisherReadyHandler = std::function<void()>;

class PublisherSdk {
public:
    virtual ~PublisherSdk() = default;
    // Each returns a token for Unsubscribe: a listener that goes away (a scene's manager) must
    // unsubscribe, or a late event would reach it after its destruction.
    virtual int SubscribeLoaded(PublisherLoadedHandler handler) = 0;
    virtual int SubscribeReady(PublisherReadyHandler handler) = 0;
    virtual void Unsubscribe(int token) = 0;
};

}  // namespace engine
