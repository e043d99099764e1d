#include "engine/platform/desktop/FramePacer.h"

#include <thread>

namespace engine {

void FramePacer::SetTargetFps(double fps) {
    targetFps = fps;
    period = fps > 0.0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
                       : Clock::duration::zero();
    // The next Wait starts a new schedule and returns 0.
    started = false;
}

bool FramePacer::Due() const {
    if (!started || period <= Clock::duration::zero()) return true;
    return Clock::now() >= next - period / 4;
}

double FramePacer::Wait() {
    Clock::time_point now = Clock::now();
    if (!started) {
        started = true;
        last = now;
        next = now + period;
        return 0.0;
    }
    if (period > Clock::duration::zero()) {
#ifndef __EMSCRIPTEN__
        // In the browser the page's animation frame paces the loop: a sleep there would only
        // hold the page still.
        if (now < next) {
            std::this_thread::sleep_until(next);
            now = Clock::now();
        }
#endif
        // More than a frame behind: start the schedule again from now.
        next = now > next + period ? now + period : next + period;
    }
    const double elapsed = std::chrono::duration<double>(now - last).count();
    last = now;
    return elapsed;
}

}  // namespace engine
