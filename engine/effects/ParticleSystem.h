#pragma once
// A CPU particle emitter: particles born over time, over distance travelled and in a burst at
// each cycle's start, moving in a straight line under optional gravity, growing or shrinking by
// a curve and fading from one colour to another over their life. The ParticleSimulation system
// advances it after Update; the renderer reads the particles each frame (world positions, sizes,
// colours).
//
// Play() starts a cycle (a playing system is left alone); Stop() ends emission and lets the
// living particles finish. Once a system has stopped and its last particle has died, its stop
// action runs: nothing, deactivate the entity, or destroy it (self-removing effect templates).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace engine {

enum class ParticleSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy };

template <>
struct EnumNames<ParticleSpace> {
    static const std::vector<std::string>& Get();
};
template <>
struct EnumNames<ParticleStopAction> {
    static const std::vector<std::string>& Get();
};

class ParticleSystem : public Component {
    STILLCUT_COMPONENT(ParticleSystem)
public:
    struct Particle {
        vec3 position{0};  // in the simulation space
        vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
    };

    bool playOnAwake = true;   // plays whenever it becomes enabled and active
    bool looping = true;
    float duration = 5;        // seconds of one emission cycle
    float startLifetime = 1;   // seconds
    float startSpeed = 5;      // units per second along the emission direction
    float startSize = 1;       // world units
    AnimationCurve sizeOverLifetime;  // factor by age / lifetime; no keys: constant 1
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};  // colour at the end of a particle's life
    float gravityModifier = 0;   // times 9.81 units per second squared, downwards
    float rateOverTime = 10;      // particles per second while emitting
    float rateOverDistance = 0;   // particles per unit the emitter travels while emitting
    int burstCount = 0;           // particles at the start of each cycle
    int maxParticles = 1000;
    float shapeRadius = 0;        // particles start within this distance of the emitter
    float coneAngle = 25;         // degrees around the entity's forward; 180 sends them every way
    ParticleSpace simulationSpace = ParticleSpace::Local;
    ParticleStopAction stopAction = ParticleStopAction::None;
    bool unscaledTime = false;
    bool additive = false;        // drawn with additive blending (fire, sparks, lightning)
    std::string texture;          // resource path of the particle image; empty: a soft dot
    int seed = 0;                 // 0: a different sequence for every system

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void Play();
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    void SetEmissionRateOverTime(float rate) { rateOverTime = rate; }
    void SetEmissionRateOverDistance(float rate) { rateOverDistance = rate; }

    const std::vector<Particle>& Particles() const { return particles_; }
    size_t ParticleCount() const { return particles_.size(); }
    vec3 WorldPosition(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    // One frame of `dt` seconds; called by the ParticleSimulation system.
    void Simulate(float dt);

private:
    float Random01();
    void Spawn(const vec3& worldOrigin);
    void EndIfDone();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool awaitingStopAction_ = false;
    double cycleTime_ = 0;
    float rateCarry_ = 0;
    float distanceCarry_ = 0;
    vec3 lastEmitterPosition_{0};
    bool hasLastPosition_ = false;
    uint64_t rng_ = 0;
    bool reportedCap_ = false;
};

}  // namespace engine
