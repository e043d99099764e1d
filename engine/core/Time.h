#pragma once
// Time is data: one object holds the scaled and real clocks, the time scale, the physics step and
// the caps. Windowed runs feed it the real frame time; headless runs a fixed frame length, so the
// same script gives the same run.

namespace engine {

struct Time {
    double time = 0;                // scaled seconds since start-up
    double unscaledTime = 0;        // real seconds since start-up
    float deltaTime = 0;            // scaled length of this frame (the step length inside physics steps)
    float unscaledDeltaTime = 0;    // real length of this frame
    float timeScale = 1;            // 0 freezes scaled time and runs no physics step
    float fixedDeltaTime = 0.02f;   // physics step length; may change any frame
    double fixedTime = 0;           // scaled time of the last physics step
    float maximumDeltaTime = 1.0f / 3.0f;  // cap on one frame's scaled time
    int maxStepsPerFrame = 8;       // cap on physics steps per frame
    int targetFrameRate = -1;       // -1: as fast as the platform goes
    long frameCount = 0;
    bool inFixedStep = false;

    // The time of the world being updated on this thread.
    static Time& Get();
};

}  // namespace engine
