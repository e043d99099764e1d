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
    // For a loop that must not sleep (the browser's animation frame, called more often than the
    // target rate): true when the next frame is due, or due within a quarter period, so a
    // display's jitter does not make it skip a whole refresh. Always true before the first Wait
    // and with no limit.
    bool Due() const;

private:
    double targetFps = 60.0;
    Clock::duration period{};
    Clock::time_point next{};
    Clock::time_point last{};
    bool started = false;
};

}  // namespace engine
