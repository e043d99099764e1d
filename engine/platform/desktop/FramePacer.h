#pragma once
// Holds the loop to a target frame rate by sleeping until each frame is due. A frame that ran
// late moves the schedule instead of being caught up with a burst of short frames.

#include <chrono>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(double fps = 60.0) { SetTargetFps(fps); }
    // 0 or less: no limit.
    void SetTargetFps(double fps);
    double TargetFps() const { return targetFps; }

    // Waits until the next frame is due; returns the real seconds since the previous call.
    double Wait();

private:
    double targetFps = 60.0;
    Clock::duration period{};
    Clock::time_point next{};
    Clock::time_point last{};
    bool started = false;
};

}  // namespace engine
