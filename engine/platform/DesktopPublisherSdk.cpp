/*
 * Delivers two one-time events, "loaded" and then "ready", by posting tasks to the main-thread
 * queue. The tasks and the SDK share one listener table, so subscriptions made after Start but
 * before the drain still count.
 */
#include "engine/platform/DesktopPublisherSdk.h"

#include "engine/core/Log.h"

namespace engine {

DesktopPublisherSdk::DesktopPublisherSdk(MainThreadQueue& mainQueue) : queue(mainQueue) {}

void DesktopPublisherSdk::SetLoadOutcome(bool loaded, std::string error) {
    configLoaded = loaded;
    loadError = std::move(error);
}

void DesktopPublisherSdk::Start() {
    if (started) return;
    started = true;
    // The outcome is copied here, so SetLoadOutcome has no effect after Start.
    queue.Post([listeners = listeners, loaded = configLoaded, error = loadError] {
        Log::Info(std::string("Publisher SDK: loaded") + (loaded ? "" : ", configuration failed: " + error));
        // Copies: a handler may subscribe or unsubscribe while the event is delivered.
        auto handlers = listeners->loaded;
        for (auto& [token, handler] : handlers)
            if (listeners->loaded.count(token)) handler(loaded, error);
    });
    queue.Post([listeners = listeners] {
        Log::Info("Publisher SDK: ready");
        auto handlers = listeners->ready;
        for (auto& [token, handler] : handlers)
            if (listeners->ready.count(token)) handler();
    });
}

int DesktopPublisherSdk::SubscribeLoaded(PublisherLoadedHandler handler) {
    const int token = listeners->nextToken++;
    // An empty handler still gets a token but is not stored, so delivery never calls it.
    if (handler) listeners->loaded.emplace(token, std::move(handler));
    return token;
}

int DesktopPublisherSdk::SubscribeReady(PublisherReadyHandler handler) {
    const int token = listeners->nextToken++;
    if (handler) listeners->ready.emplace(token, std::move(handler));
    return token;
}

void DesktopPublisherSdk::Unsubscribe(int token) {
    // Both maps draw tokens from one counter, so at most one erase finds an entry; unknown tokens
    // are ignored.
    listeners->loaded.erase(token);
    listeners->ready.erase(token);
}

}  // namespace engine
