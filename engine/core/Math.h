#pragma once
// The engine's math conventions on top of glm: Y up, +Z forward, +X right; a positive yaw turns
// +Z toward +X; Euler angles are degrees applied Z first, then X, then Y.

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const vec3 kForward{0, 0, 1};
inline const vec3 kUp{0, 1, 0};
inline const vec3 kRight{1, 0, 0};

quat Euler(const vec3& degrees);
inline quat Euler(float x, float y, float z) { return Euler(vec3(x, y, z)); }
// Euler angles in degrees, each in [0, 360).
vec3 ToEuler(const quat& q);
quat AngleAxis(float degrees, const vec3& axis);
// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
quat LookRotation(const vec3& forward, const vec3& up = kUp);
quat FromToRotation(const vec3& from, const vec3& to);
quat Slerp(const quat& a, const quat& b, float t);  // t clamped to [0, 1]
quat Lerp(const quat& a, const quat& b, float t);   // normalised lerp, t clamped
quat RotateTowards(const quat& from, const quat& to, float maxDegrees);
float Angle(const quat& a, const quat& b);          // degrees
float Angle(const vec3& a, const vec3& b);          // degrees, 0..180
float SignedAngle(const vec3& from, const vec3& to, const vec3& axis);
float DeltaAngle(float current, float target);      // shortest difference in degrees, -180..180
float MoveTowards(float current, float target, float maxDelta);
vec3 MoveTowards(const vec3& current, const vec3& target, float maxDistance);
float Clamp01(float v);
float Lerp(float a, float b, float t);               // t clamped
float InverseLerp(float a, float b, float v);
vec3 Lerp(const vec3& a, const vec3& b, float t);   // t clamped
vec3 ClampMagnitude(const vec3& v, float maxLength);
vec3 Normalized(const vec3& v);                      // zero vector stays zero
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
// No NaN or infinity in any component: the one check for values from outside (templates,
// scripts, game code) before they reach physics or geometry.
inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool IsFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace math
}  // namespace engine
