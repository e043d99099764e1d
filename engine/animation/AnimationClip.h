#pragma once
// A procedural pose clip: key-framed offsets of named bones (child entities of the animated
// character) over time. Rotations are Euler degrees applied after the bone's rest rotation,
// positions are added to its rest position, scales multiply its rest scale. Axes a track leaves
// out stay at rest.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Types.h"

namespace engine {

enum class TrackChannel { Position, Rotation, Scale };

struct AnimationTrack {
    int bone = 0;  // index into AnimatorController::bones
    TrackChannel channel = TrackChannel::Rotation;
    AnimationCurve axes[3];
    bool hasAxis[3] = {false, false, false};
};

// Offsets of one bone from its rest placement.
struct BoneOffset {
    vec3 position{0};
    quat rotation{1, 0, 0, 0};
    vec3 scale{1};
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    // The clip's local time for a state that has played `seconds`: wrapped when looping, else
    // held at the end.
    float LocalTime(double seconds) const;
    // Writes the offsets of the bones the clip moves into `pose` (one entry per bone).
    void Sample(double seconds, std::vector<BoneOffset>& pose) const;
};

}  // namespace engine
