#pragma once
// One seedable generator for the whole game, so a seeded headless run repeats exactly. Integer
// ranges exclude the upper bound; float ranges include both ends.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);  // min when the range is empty
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]
    static vec3 InsideUnitSphere();
    static vec2 InsideUnitCircle();
    static vec3 OnUnitSphere();
    static uint64_t NextBits();
};

// Two-dimensional gradient noise with values in [0, 1]; the same point always gives the same value.
float PerlinNoise(float x, float y);

}  // namespace engine
