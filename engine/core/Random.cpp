/*
 * Produces repeatable random numbers from one global generator, plus gradient noise that does not
 * touch it. The integer, float and vector draws come down to NextBits, which advances the shared
 * state, so one extra draw anywhere shifts the results that follow. InitState restarts the
 * sequence. The state has no lock, so draws belong on one thread.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {
// xoshiro256** seeded through splitmix64: fast, and identical on every platform, unlike the
// standard library's distributions.
struct State {
    // Must not be all zeros when drawn from, because the generator would then return zero forever;
    // NextBits seeds it first if needed.
    uint64_t s[4];
};
State& Gen() {
    static State st = [] {
        State s{};
        return s;
    }();
    return st;
}
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
// k must be 1..63, since a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
bool gSeeded = false;
}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    // Spreads one 64-bit seed over four words. SplitMix adds its constant before mixing, so even
    // seed 0 gives a usable state.
    for (auto& v : Gen().s) v = SplitMix(x);
    gSeeded = true;
}

uint64_t Random::NextBits() {
    // A program that never seeds still gets the same sequence on each run.
    if (!gSeeded) InitState(1);
    uint64_t* s = Gen().s;
    // Taken from the old s[1], so it has to come before the updates below, whose order is also
    // part of the algorithm.
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the full int range has a span that overflows int. Range(-2, 3)
    // has span 5, so the remainder 0..4 maps to -2..2.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(NextBits() % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1.
    return static_cast<float>(NextBits() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

vec3 Random::InsideUnitSphere() {
    // Draws points in the enclosing cube until one falls inside the sphere, which keeps the
    // density even. About 52% are accepted, so the number of draws used varies.
    for (;;) {
        const vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1) return p;
    }
}

vec2 Random::InsideUnitCircle() {
    for (;;) {
        const vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1) return p;
    }
}

vec3 Random::OnUnitSphere() {
    for (;;) {
        const vec3 p = InsideUnitSphere();
        const float l = glm::length(p);
        // Points too close to the centre are redrawn, as dividing by their tiny length would give
        // a poor direction.
        if (l > 1e-4f) return p / l;
    }
}

namespace {
// Permutation of 0..255 made once from a fixed seed, independent of the game's generator.
const std::array<uint8_t, 512>& Perm() {
    static const std::array<uint8_t, 512> perm = [] {
        std::array<uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        uint64_t x = 0x5eedu;
        // Fisher-Yates shuffle: swapping keeps each value 0..255 present exactly once.
        for (int i = 255; i > 0; --i) {
            const auto j = static_cast<size_t>(SplitMix(x) % static_cast<uint64_t>(i + 1));
            std::swap(p[static_cast<size_t>(i)], p[j]);
        }
        std::array<uint8_t, 512> out{};
        // The table is repeated so that PerlinNoise can index p[xi] + yi + 1, at most 255 + 255 +
        // 1 = 511, without wrapping the sum.
        for (size_t i = 0; i < 512; ++i) out[i] = p[i & 255];
        return out;
    }();
    return perm;
}
// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a visible crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Grad(uint8_t hash, float x, float y) {
    // Eight gradient directions on the unit square's edges and diagonals.
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
}  // namespace

// Blends the gradients of the four surrounding lattice corners, first along x, then along y. At
// whole-number coordinates the offsets are zero, so the result there is exactly 0.5.
float PerlinNoise(float x, float y) {
    const auto& p = Perm();
    const float fx = std::floor(x), fy = std::floor(y);
    // The mask also handles negative cells, -1 becoming 255, and makes the pattern repeat every
    // 256 units.
    const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    const int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const float dx = x - fx, dy = y - fy;
    const float u = Fade(dx), v = Fade(dy);
    const uint8_t aa = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi)];
    const uint8_t ab = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi + 1)];
    const uint8_t ba = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi)];
    const uint8_t bb = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi + 1)];
    const float x1 = Grad(aa, dx, dy) + (Grad(ba, dx - 1, dy) - Grad(aa, dx, dy)) * u;
    const float x2 = Grad(ab, dx, dy - 1) + (Grad(bb, dx - 1, dy - 1) - Grad(ab, dx, dy - 1)) * u;
    const float n = x1 + (x2 - x1) * v;  // within [-1, 1] for these gradients
    return std::clamp((n + 1) * 0.5f, 0.0f, 1.0f);
}

}  // namespace engine
