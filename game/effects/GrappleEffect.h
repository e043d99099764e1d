#pragma once
// A rope shot from this entity to a point, drawn on the line renderer beside it: it grows to the
// point, waves and spirals by a curve, jitters by smooth noise and sags, every term fading by its
// curves over the rope's clock and along the rope. With every curve empty it is a straight line
// that grows to the point. Nothing else in the game calls it: scenes use it for show.

#include "engine/core/Component.h"

namespace engine {
class LineRenderer;
}

namespace game {

class GrappleEffect : public engine::Component {
    STILLCUT_COMPONENT(GrappleEffect)
public:
    float Speed = 3;
    float SpiralSpeed = 4;
    float DistanceSpeed = 2;
    float Gravity = 0.5f;
    int Segments = 100;
    engine::vec2 Magnitude{1, 1};
    float Frequency = 0.5f;
    float HorizontalOffset = 0.25f;
    float Strength = 0.5f;
    float Scale = 0.25f;
    engine::AnimationCurve Curve;
    engine::AnimationCurve MagnitudeOverTime;
    engine::AnimationCurve MagnitudeOverDistance;
    engine::AnimationCurve GravityOverDistance;
    engine::AnimationCurve GravityOverTime;
    float scaledTimeOffset = 0;
    float spiralTimeOffset = 0;
    float lastGrappleTime = 0;
    engine::vec3 grapplePoint{0};
    engine::Ref<engine::LineRenderer> lineRenderer;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void DoGrapple();  // along the entity's forward axis, at what the ray meets
    void DoGrapple(const engine::vec3& point);
    void StopGrapple();
    void SetGrapplePoint(const engine::vec3& point) { grapplePoint = point; }
};

}  // namespace game
