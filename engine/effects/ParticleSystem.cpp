/*
 * Runs one emitter's particles on the CPU. Play resets the cycle and fires the burst, Simulate
 * then ages, moves and adds particles frame by frame, and EndIfDone runs the stop action when
 * emission is over and the list is empty. New particles go through Spawn, which applies the cap
 * and stores them in the simulation space. WorldPosition, SizeOf and ColorOf derive what is drawn
 * from that stored state. Fractional particle counts are carried between frames, so low rates
 * still add up.
 */
#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSimulation.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(ParticleSystem);

// The function-local static is built on the first call, so the list can be used during static
// initialisation in whatever order files are initialised.
const std::vector<std::string>& EnumNames<ParticleSpace>::Get() {
    static const std::vector<std::string> names = {"Local", "World"};
    return names;
}
const std::vector<std::string>& EnumNames<ParticleStopAction>::Get() {
    static const std::vector<std::string> names = {"None", "Disable", "Destroy"};
    return names;
}

// Only settings are visited. Living particles, cycle time, carries and the generator state are
// left out.
void ParticleSystem::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("playOnAwake", playOnAwake);
    v("looping", looping);
    v("duration", duration);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("sizeOverLifetime", sizeOverLifetime);
    v("startColor", startColor);
    v("endColor", endColor);
    v("gravityModifier", gravityModifier);
    v("rateOverTime", rateOverTime);
    v("rateOverDistance", rateOverDistance);
    v("burstCount", burstCount);
    v("maxParticles", maxParticles);
    v("shapeRadius", shapeRadius);
    v("coneAngle", coneAngle);
    v("simulationSpace", simulationSpace);
    v("stopAction", stopAction);
    v("unscaledTime", unscaledTime);
    v("additive", additive);
    v("texture", texture);
    v("seed", seed);
}

void ParticleSystem::OnEnable() {
    if (auto* s = GetWorld().GetSystem<ParticleSimulation>()) s->Register(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (auto* s = GetWorld().GetSystem<ParticleSimulation>()) s->Unregister(this);
}

float ParticleSystem::Random01() {
    // Zero means "not seeded yet". The state must never be zero, because the xorshift steps below
    // would map zero to zero for good.
    if (rng_ == 0) {
        // Own generator: effects never shift the game's random sequence, and runs stay repeatable.
        static uint64_t counter = 0;
        rng_ = seed != 0 ? static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull : ++counter * 0xD1B54A32D192ED03ull;
        if (rng_ == 0) rng_ = 1;
    }
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1ull << 24);
}

// Particles left from an earlier run stay alive and count towards the cap. Forgetting the last
// position keeps a move made while stopped from being paid out as distance emission.
void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = emitting_ = true;
    awaitingStopAction_ = true;
    cycleTime_ = 0;
    rateCarry_ = distanceCarry_ = 0;
    hasLastPosition_ = false;
    Emit(burstCount);
}

// Leaves awaitingStopAction_ set, so a later Simulate still runs the stop action once the list is
// empty; with clear, that is the next one with a positive dt.
void ParticleSystem::Stop(bool clear) {
    playing_ = emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

// Works whether or not the system is playing; a zero or negative count adds nothing.
void ParticleSystem::Emit(int count) {
    if (!GetEntity()) return;
    const vec3 origin = GetTransform().Position();
    for (int i = 0; i < count; ++i) Spawn(origin);
}

void ParticleSystem::Spawn(const vec3& worldOrigin) {
    // The cap is tested before any random number is drawn, so dropped particles do not advance the
    // sequence. A cap of zero or less drops everything without the warning.
    if (static_cast<int>(particles_.size()) >= maxParticles) {
        if (!reportedCap_ && maxParticles > 0) {
            reportedCap_ = true;  // a content choice, said once so a starved effect can be explained
            Log::Warning("ParticleSystem " + GetEntity()->Path() + ": more than maxParticles (" +
                         std::to_string(maxParticles) + ") alive; further particles are dropped");
        }
        return;
    }
    const Transform& t = GetTransform();
    // Direction: uniform within the cone around forward.
    const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * math::kDeg2Rad);
    // Equal steps in z cover equal areas of a sphere, so drawing z evenly avoids crowding at the
    // axis. At 90 degrees cosMax is about 0 and z spans 0 to 1; at 180 it spans -1 to 1.
    const float z = 1 - Random01() * (1 - cosMax);
    const float phi = Random01() * 2 * math::kPi;
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const vec3 dir = t.Rotation() * vec3(r * std::cos(phi), r * std::sin(phi), z);
    // Start point: uniform in a ball around the emitter.
    vec3 offset(0);
    if (shapeRadius > 0) {
        const float u = Random01(), v = Random01(), w = Random01();
        const float cz = 2 * u - 1, a = 2 * math::kPi * v, s = std::sqrt(std::max(0.0f, 1 - cz * cz));
        // The cube root evens out the density, since volume grows with the cube of the radius: w =
        // 0.125 gives half the radius, which encloses an eighth of the ball.
        offset = vec3(s * std::cos(a), s * std::sin(a), cz) * (shapeRadius * std::cbrt(w));
    }
    Particle p;
    // The floor keeps age / lifetime in SizeOf and ColorOf from dividing by zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    const vec3 worldPos = worldOrigin + offset, worldVel = dir * startSpeed;
    if (simulationSpace == ParticleSpace::World) {
        p.position = worldPos;
        p.velocity = worldVel;
    } else {
        p.position = t.InverseTransformPoint(worldPos);
        p.velocity = t.InverseTransformVector(worldVel);
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negated comparison so that a NaN step is rejected along with zero and negative
    // ones.
    if (!(dt > 0)) return;
    const Transform& t = GetTransform();
    // Age and move what is alive first, so newborns start at their birth point.
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    vec3 gravity(0, -9.81f * gravityModifier, 0);
    // Converted anew each frame, so gravity keeps pointing down in the world while the emitter
    // turns.
    if (simulationSpace == ParticleSpace::Local) gravity = t.InverseTransformVector(gravity);
    for (Particle& p : particles_) {
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    const vec3 here = t.Position();
    if (emitting_) {
        float emitTime = dt;
        cycleTime_ += dt;
        if (cycleTime_ >= duration) {
            if (looping && duration > 0) {
                // The overshoot is kept so that cycles do not drift: with a duration of 5, a time
                // of 5.02 continues at 0.02.
                cycleTime_ = std::fmod(cycleTime_, static_cast<double>(duration));
                Emit(burstCount);
            } else {
                // Only the part of the frame before the cycle's end emits: with dt 0.1 and a time
                // of 5.05 against a duration of 5, that is 0.05 seconds.
                emitTime = std::max(0.0f, dt - static_cast<float>(cycleTime_ - duration));
                emitting_ = playing_ = false;  // the last cycle ends; living particles run out
            }
        }
        // At 10 per second and 0.016 second frames the carry grows by 0.16, reaches 1.12 on the
        // seventh frame, spawns one particle and keeps 0.12.
        rateCarry_ += std::max(0.0f, rateOverTime) * emitTime;
        const int byTime = static_cast<int>(rateCarry_);
        rateCarry_ -= static_cast<float>(byTime);
        for (int i = 0; i < byTime; ++i) Spawn(here);
        if (rateOverDistance > 0 && hasLastPosition_) {
            const float moved = glm::distance(here, lastEmitterPosition_);
            distanceCarry_ += moved * rateOverDistance;
            const int byDistance = static_cast<int>(distanceCarry_);
            distanceCarry_ -= static_cast<float>(byDistance);
            // Spread along the path travelled this frame, so a trail has no gaps.
            for (int i = 0; i < byDistance; ++i)
                Spawn(math::Lerp(lastEmitterPosition_, here, (static_cast<float>(i) + 1) / static_cast<float>(byDistance)));
        }
    }
    lastEmitterPosition_ = here;
    hasLastPosition_ = true;
    // Comes last because the stop action may deactivate or destroy the entity, and so that
    // particles born this frame count as alive.
    EndIfDone();
}

void ParticleSystem::EndIfDone() {
    if (playing_ || !particles_.empty() || !awaitingStopAction_) return;
    // Cleared before the action runs, so each Play leads to at most one stop action.
    awaitingStopAction_ = false;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: GetEntity()->SetActive(false); break;
        case ParticleStopAction::Destroy: GetWorld().Destroy(GetEntity()); break;
    }
}

vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : GetTransform().TransformPoint(p.position);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float k = sizeOverLifetime.keys.empty() ? 1.0f : sizeOverLifetime.Evaluate(p.age / p.lifetime);
    return startSize * k;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float s = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return {math::Lerp(startColor.r, endColor.r, s), math::Lerp(startColor.g, endColor.g, s),
            math::Lerp(startColor.b, endColor.b, s), math::Lerp(startColor.a, endColor.a, s)};
}

}  // namespace engine
