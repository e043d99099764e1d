/*
 * Animates a rope by rewriting all the points of a line renderer each frame. A shot stores the end
 * point and resets two clocks; Update then advances them by Speed, whose sign decides whether the
 * rope grows or winds back. The main clock sets the reach and drives the fading curves, and the
 * spiral clock shifts the wave along the rope.
 */
#include "game/effects/GrappleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/physics/Physics.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(GrappleEffect);

void GrappleEffect::Fields(FieldVisitor& v) {
    v("Speed", Speed);
    v("SpiralSpeed", SpiralSpeed);
    v("DistanceSpeed", DistanceSpeed);
    v("Gravity", Gravity);
    v("Segments", Segments);
    v("Magnitude", Magnitude);
    v("Frequency", Frequency);
    v("HorizontalOffset", HorizontalOffset);
    v("Strength", Strength);
    v("Scale", Scale);
    v("Curve", Curve);
    v("MagnitudeOverTime", MagnitudeOverTime);
    v("MagnitudeOverDistance", MagnitudeOverDistance);
    v("GravityOverDistance", GravityOverDistance);
    v("GravityOverTime", GravityOverTime);
    v("scaledTimeOffset", scaledTimeOffset);
    v("spiralTimeOffset", spiralTimeOffset);
    v("lastGrappleTime", lastGrappleTime);
    v("grapplePoint", grapplePoint);
    v("lineRenderer", lineRenderer);
}

void GrappleEffect::Awake() {
    if (!lineRenderer) lineRenderer = GetEntity()->GetComponent<LineRenderer>();
}

void GrappleEffect::DoGrapple() {
    // An earlier StopGrapple leaves Speed negative; this makes the clock run forward again.
    Speed = std::abs(Speed);
    RaycastHit hit;
    const bool hitSomething =
        Physics::Raycast(GetTransform().Position(), GetTransform().Forward(), hit, Physics::kInfinity);
    if (LineRenderer* line = lineRenderer.Get()) line->SetEnabled(hitSomething);
    if (hitSomething) DoGrapple(hit.point);
}

void GrappleEffect::DoGrapple(const vec3& point) {
    grapplePoint = point;
    scaledTimeOffset = 0;
    spiralTimeOffset = 0;
    // A rope needs two points at least to be drawn; fewer segments are content to fix, not a
    // reason to draw garbage.
    const int segments = std::max(Segments, 0);
    if (LineRenderer* line = lineRenderer.Get(); line && line->PositionCount() != segments)
        line->SetPositionCount(segments);
    // Shifts the noise by the moment of the shot, so shots 2 seconds apart read it 20 units apart
    // and jitter differently.
    lastGrappleTime = float(GetWorld().time.time) * 10.0f;
}

void GrappleEffect::StopGrapple() {
    // Running the clock backwards retracts the rope, but its reach shrinks only once the clock is
    // below 1 / DistanceSpeed.
    Speed = -std::abs(Speed);
}

void GrappleEffect::Update() {
    LineRenderer* line = lineRenderer.Get();
    // A disabled line also stops both clocks.
    if (!line || !line->Enabled()) return;
    const float dt = GetWorld().time.deltaTime;
    const vec3 origin = GetTransform().Position();
    const vec3 d = grapplePoint - origin;
    const float len = glm::length(d);
    // A rope to its own origin has no direction: it lies on the entity (never NaN).
    const vec3 u = len > 1e-6f ? d / len : vec3(0);
    // With DistanceSpeed 2 the rope is fully out at clock 0.5, which Speed 3 reaches in about 0.17
    // seconds. The clamp holds the reach at 0 when a retracting clock passes below zero.
    const float reach = std::clamp(scaledTimeOffset * DistanceSpeed, 0.0f, 1.0f);
    scaledTimeOffset += Speed * dt;
    // The spiral turns only while the rope is short of full reach, then freezes in place.
    if (reach < 1) spiralTimeOffset += Speed * SpiralSpeed * dt;
    const vec3 up = GetTransform().Up(), right = GetTransform().Right();
    const int n = line->PositionCount();
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        const float a = reach * len * t;
        const vec3 base = origin + u * a;
        // The phase depends on the distance in world units, so a longer rope shows more waves
        // instead of stretched ones.
        const float phase = a * Frequency - spiralTimeOffset;
        vec3 upWave = up * Curve.Evaluate(phase) * Magnitude.y;
        vec3 sideWave = right * Curve.Evaluate(phase + HorizontalOffset) * Magnitude.x;
        const float noiseT = scaledTimeOffset - t * Scale + lastGrappleTime;
        // Subtracting 0.5 centres the jitter: with Strength 0.5, noise of 0.75 pushes by 0.25 and
        // noise of 0.25 by -0.25.
        upWave += up * Strength * 2.0f * (PerlinNoise(0, noiseT) - 0.5f);
        sideWave += right * Strength * 2.0f * (PerlinNoise(noiseT, 0) - 0.5f);
        const float f = MagnitudeOverTime.Evaluate(scaledTimeOffset) * MagnitudeOverDistance.Evaluate(t);
        const float g = GravityOverDistance.Evaluate(t) * GravityOverTime.Evaluate(scaledTimeOffset) * Gravity;
        // Sag is added outside the fade factor f, so it has its own curves and remains when the
        // waves have died away.
        line->SetPosition(i, base + upWave * f + sideWave * f + vec3(0, 1, 0) * g);
    }
}

}  // namespace game
