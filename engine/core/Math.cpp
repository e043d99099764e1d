/*
 * Builds, converts and blends rotations, and supplies the angle, stepping and smoothing helpers
 * that go with them. The functions keep no state; SmoothDamp alone carries something between
 * calls, through the velocity its caller holds. Angles cross the interface in degrees and become
 * radians only around the trigonometric calls. Inputs too short to give a direction get a fixed
 * answer, such as the identity rotation or zero, instead of a division by almost nothing.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

quat Euler(const vec3& d) {
    const quat qx = glm::angleAxis(d.x * kDeg2Rad, kRight);
    const quat qy = glm::angleAxis(d.y * kDeg2Rad, kUp);
    const quat qz = glm::angleAxis(d.z * kDeg2Rad, kForward);
    return qy * qx * qz;  // applied to a vector: Z first, then X, then Y
}

namespace {
float Wrap360(float deg) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next line,
    // while 720 becomes 0.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Values that print as 360 or a hair below 0 after rounding read better as 0.
    if (r >= 360.0f - 1e-4f || r < 1e-4f) r = 0;
    return r;
}
}  // namespace

vec3 ToEuler(const quat& qIn) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row]. With R = Ry Rx Rz, R(1,2) = -sin x.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // The clamp above matters because rounding can push the sine slightly past 1, where asin
    // returns NaN.
    float x = std::asin(sx), y, z;
    // The limit is a pitch of about 89.7 degrees. Beyond it cos x is nearly zero, and since both
    // arguments of each atan2 below are scaled by cos x, yaw and roll could no longer be told
    // apart.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold the roll into the yaw
        // With roll taken as 0, the first column is (cos y, 0, -sin y), which still yields the
        // yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

quat AngleAxis(float degrees, const vec3& axis) {
    const float len = glm::length(axis);
    // The glm constructor takes w first, so this is the identity.
    if (len < 1e-8f) return quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

quat LookRotation(const vec3& forward, const vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-8f) return quat(1, 0, 0, 0);
    const vec3 f = forward / len;
    // The order of the cross products fixes the handedness: up +Y and f +Z give r = +X, and f x r
    // below gives +Y back. Swapping either one would mirror the basis, and quat_cast needs a pure
    // rotation.
    vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: any right vector perpendicular to f will do.
        r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    }
    r = glm::normalize(r);
    const vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: the images of +X, +Y, +Z
    return glm::normalize(glm::quat_cast(m));
}

quat FromToRotation(const vec3& from, const vec3& to) {
    const float la = glm::length(from), lb = glm::length(to);
    if (la < 1e-8f || lb < 1e-8f) return quat(1, 0, 0, 0);
    const vec3 a = from / la, b = to / lb;
    const float d = glm::dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis perpendicular to `a`.
        vec3 axis = glm::cross(kRight, a);
        // When `a` itself lies along X the first cross product vanishes, so Y is used instead.
        if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    const vec3 c = glm::cross(a, b);
    // (1 + cos, sin * axis) is the half-angle quaternion up to scale, so normalising finishes it
    // without trigonometry. For vectors 90 degrees apart it is (1, axis), which normalises to w =
    // 0.707 = cos 45.
    return glm::normalize(quat(1 + d, c.x, c.y, c.z));
}

quat Slerp(const quat& a, const quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

quat Lerp(const quat& a, const quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign makes the blend take the shorter way
    // round.
    const quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                               a.z + (bb.z - a.z) * t));
}

float Angle(const quat& a, const quat& b) {
    // The absolute value treats q and -q as equal, so the result stays within 0..180. The min
    // keeps rounding from taking acos out of its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

quat RotateTowards(const quat& from, const quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Also keeps the division below away from zero. With 90 degrees to go and maxDegrees 30, t is
    // 1/3; a larger step is capped at 1 and lands on the target.
    if (angle < 1e-5f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const vec3& a, const vec3& b) {
    const float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (den < 1e-15f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const vec3& from, const vec3& to, const vec3& axis) {
    const float a = Angle(from, to);
    // With axis +Y, going from +Z to +X gives +90 and the reverse gives -90, matching the yaw
    // convention.
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

float DeltaAngle(float current, float target) {
    // The remainder lies between -360 and 360, so one correction is enough: 350 to 10 gives -340,
    // then +20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself avoids overshoot and lets callers compare for arrival exactly.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

vec3 MoveTowards(const vec3& current, const vec3& target, float maxDistance) {
    const vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDistance || dist < 1e-8f) return target;
    return current + d / dist * maxDistance;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Also works when a > b: InverseLerp(10, 0, 2.5) is 0.75. Equal ends would divide by zero, so they
// give 0.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
vec3 Lerp(const vec3& a, const vec3& b, float t) { return a + (b - a) * Clamp01(t); }

vec3 ClampMagnitude(const vec3& v, float maxLength) {
    const float len = glm::length(v);
    // The len > 0 test matters when maxLength is negative: a zero vector would otherwise pass the
    // first test and divide by zero.
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

vec3 Normalized(const vec3& v) {
    const float len = glm::length(v);
    return len > 1e-8f ? v / len : vec3(0);
}

// The caller must keep `velocity` between calls and pass it back unchanged, as it is both input
// and output.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // Critically damped spring, integrated exactly for one step (Game Programming Gems 4, 1.10).
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: for smoothTime 1 and deltaTime 0.5, x is 1 and e is
    // 0.3683 against 0.3679.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    return target + (change + temp) * e;
}


}  // namespace engine::math
