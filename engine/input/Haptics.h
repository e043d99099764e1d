#pragma once
// Vibration feedback. The platform layer sets a backend (a phone's vibrator, a controller's
// rumble); without one each impact is a log line, so headless runs show when the game asked.

#include <functional>

namespace engine {

enum class HapticImpact { Light, Medium, Heavy };

class Haptics {
public:
    using Backend = std::function<void(HapticImpact)>;

    static void HeavyImpact() { Impact(HapticImpact::Heavy); }
    static void Impact(HapticImpact kind);
    // nullptr returns to the log line.
    static void SetBackend(Backend backend);
};

}  // namespace engine
