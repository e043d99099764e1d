/*
 * Keeps one process-wide record of frame numbers that the game marks and the run loop collects.
 * The marks and Request copy the frame last given to SetFrame, so that call has to come first in
 * each frame. TakeRequest hands a request over once, and Begin and End wipe everything.
 */
#include "engine/app/SessionReplay.h"

#include <optional>

#include "engine/core/Log.h"

namespace engine {

namespace {
struct State {
    bool offered = false;
    bool playable = false;
    long frame = 0;
    long levelStart = 0;
    std::optional<long> levelEnd;
    bool requested = false;
    long requestFrame = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void SessionReplay::MarkLevelStart() {
    S().levelStart = S().frame;
    // An end marked on this same frame would otherwise pass the check in TakeRequest.
    S().levelEnd.reset();
}

void SessionReplay::MarkLevelEnd() { S().levelEnd = S().frame; }

bool SessionReplay::Request() {
    State& s = S();
    if (!s.playable) {
        Log::Info("回放: this run keeps no recording (or is a replay itself); nothing to play");
        return false;
    }
    s.requested = true;
    s.requestFrame = s.frame;
    return true;
}

bool SessionReplay::Available() { return S().offered; }

void SessionReplay::Begin(bool offered, bool playable) {
    S() = State{};
    S().offered = offered;
    S().playable = playable;
}

void SessionReplay::SetFrame(long frame) { S().frame = frame; }

bool SessionReplay::TakeRequest(long& levelStart, long& levelEnd, long& requestFrame) {
    State& s = S();
    if (!s.requested) return false;
    s.requested = false;
    levelStart = s.levelStart;
    requestFrame = s.requestFrame;
    // Start 100, end 200, request 250 gives 200; without the mark, 250.
    levelEnd = s.levelEnd && *s.levelEnd >= s.levelStart ? *s.levelEnd : requestFrame;
    return true;
}

void SessionReplay::End() { S() = State{}; }

}  // namespace engine
