/*
 * Turns the time a state has played into bone offsets: the time is first wrapped or held within
 * the clip's length, then the tracks' curves are evaluated there and written into the caller's
 * pose.
 */
#include "engine/animation/AnimationClip.h"

#include <cmath>

namespace engine {

float AnimationClip::LocalTime(double seconds) const {
    if (length <= 0 || seconds <= 0) return 0;
    if (!loop) return seconds >= length ? length : static_cast<float>(seconds);
    // A 2 s loop played for 5 s is sampled at 1 s; at exactly 4 s it is back at 0.
    return static_cast<float>(std::fmod(seconds, static_cast<double>(length)));
}

void AnimationClip::Sample(double seconds, std::vector<BoneOffset>& pose) const {
    const float t = LocalTime(seconds);
    for (const AnimationTrack& track : tracks) {
        if (track.bone < 0 || static_cast<size_t>(track.bone) >= pose.size()) continue;
        BoneOffset& out = pose[static_cast<size_t>(track.bone)];
        vec3 v = track.channel == TrackChannel::Scale ? vec3(1) : vec3(0);
        for (int a = 0; a < 3; ++a)
            if (track.hasAxis[a]) v[a] = track.axes[a].Evaluate(t);
        switch (track.channel) {
            case TrackChannel::Position: out.position = v; break;
            case TrackChannel::Rotation: out.rotation = math::Euler(v); break;
            case TrackChannel::Scale: out.scale = v; break;
        }
    }
}

}  // namespace engine
