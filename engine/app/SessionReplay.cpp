/*
 * Holds one process-wide state through which the game asks for a replay and the run loop collects
 * the request. Begin resets it, SetFrame keeps the current frame, and the game's calls stamp that
 * frame as level start or request.
 */
#include "engine/app/SessionReplay.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
struct State {
    bool available = false;
    long frame = 0;
    long levelStart = 0;
    bool requested = false;
    long requestFrame = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void SessionReplay::MarkLevelStart() { S().levelStart = S().frame; }

bool SessionReplay::Request() {
    State& s = S();
    if (!s.available) {
        Log::Info("回放: this run keeps no recording (or is a replay itself); nothing to play");
        return false;
    }
    s.requested = true;
    // A second request before the first is taken just moves this frame forward.
    s.requestFrame = s.frame;
    return true;
}

bool SessionReplay::Available() { return S().available; }

void SessionReplay::Begin(bool available) {
    S() = State{};
    S().available = available;
}

void SessionReplay::SetFrame(long frame) { S().frame = frame; }

bool SessionReplay::TakeRequest(long& levelStart, long& requestFrame) {
    State& s = S();
    if (!s.requested) return false;
    // Cleared on reading, so each request is handed out once.
    s.requested = false;
    levelStart = s.levelStart;
    requestFrame = s.requestFrame;
    return true;
}

void SessionReplay::End() { S() = State{}; }

}  // namespace engine
