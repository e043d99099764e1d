/*
 * Sends each impact to one shared callback, or writes it to the log while none is set.
 */
#include "engine/input/Haptics.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
Haptics::Backend& Current() {
    static Haptics::Backend b;
    return b;
}
const char* Name(HapticImpact k) {
    switch (k) {
        case HapticImpact::Light: return "light";
        case HapticImpact::Medium: return "medium";
        case HapticImpact::Heavy: return "heavy";
    }
    return "?";
}
}  // namespace

void Haptics::Impact(HapticImpact kind) {
    // An empty std::function tests false, and calling one would throw, so this check must come
    // before the call.
    if (Current()) {
        Current()(kind);
        return;
    }
    Log::Info(std::string("haptic: ") + Name(kind) + " impact");
}

void Haptics::SetBackend(Backend backend) { Current() = std::move(backend); }

}  // namespace engine
