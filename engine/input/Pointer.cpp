/*
 * Folds the stream of pointer events into a last position and a down flag per pointer id, plus the
 * position of the latest event from any pointer.
 */
#include "engine/input/Pointer.h"

#include <map>

namespace engine {

namespace {
struct PointerState {
    struct One {
        vec2 position{0};
        bool down = false;
    };
    std::map<int, One> pointers;
    vec2 latest{0};
};
PointerState& S() {
    static PointerState s;
    return s;
}
}  // namespace

void Pointer::Apply(const PointerEvent& e) {
    // Creates the entry on an id's first event. Up clears only the flag, so the last position
    // stays readable until Reset.
    auto& p = S().pointers[e.pointerId];
    p.position = e.position;
    if (e.phase == PointerPhase::Down) p.down = true;
    if (e.phase == PointerPhase::Up) p.down = false;
    S().latest = e.position;
}

vec2 Pointer::Position() { return S().latest; }

vec2 Pointer::Position(int pointerId) {
    auto it = S().pointers.find(pointerId);
    // An id that has sent no event reads as the origin.
    return it == S().pointers.end() ? vec2(0) : it->second.position;
}

bool Pointer::IsDown(int pointerId) {
    auto it = S().pointers.find(pointerId);
    return it != S().pointers.end() && it->second.down;
}

bool Pointer::AnyDown() {
    for (const auto& [id, p] : S().pointers)
        if (p.down) return true;
    return false;
}

void Pointer::Reset() { S() = PointerState{}; }

}  // namespace engine
