/*
 * Converts between JSON values and typed fields that are reached through an untyped pointer. A
 * FieldType says what the pointer leads to: ReadFieldValue switches on its kind, checks the JSON
 * and stores the value, and WriteFieldValue switches the same way to produce the dump. Both call
 * themselves for the elements of a list. Errors travel back as text without the field's name, so
 * the caller has to add where they happened. References to entities and components are only
 * type-checked on reading, since their targets may not exist yet.
 */
#include "engine/data/FieldJson.h"

#include <cmath>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/JsonParse.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Resources.h"

namespace engine {

using json = nlohmann::json;

namespace {

bool ReadFloats(const json& v, float* out, size_t n) {
    // The length has to match exactly and is tested before anything is written, so a caller can
    // try one length and then another on the same buffer.
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        // Beyond the float range a coordinate becomes infinite and poisons every sum it enters.
        const double d = v[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Widened to long long, the type JsonInt fills, so the limits can be compared with numbers that do
// not fit an int.
constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();

// A layer by number (0 to 31) or by its project name; -1 when neither.
int ReadLayer(const json& l) {
    long long n = -1;
    if (l.is_string()) return ProjectSettings::Get().LayerFromName(l.get<std::string>());
    // The second test turns away numbers written with a decimal point: 3 is a layer, 3.0 gives -1.
    return JsonInt(l, 0, 31, n) && l.is_number_integer() ? static_cast<int>(n) : -1;
}

std::string Expect(const char* what, const json& v) { return std::string("expected ") + what + ", got " + v.dump(); }

// Tangents for keys given as [time, value]: the slope to the neighbours, so two keys make a line.
void AutoTangents(AnimationCurve& c, const std::vector<bool>& given) {
    // `given` runs parallel to the keys; true marks a key that brought its own tangents. For keys
    // (0, 0), (1, 2), (3, 2) the slopes are 2/1 = 2 at the first, (2 - 0) / (3 - 0) = 0.67 at the
    // middle one and 0 at the last.
    const size_t n = c.keys.size();
    for (size_t i = 0; i < n; ++i) {
        if (given[i]) continue;
        // At either end the key stands in for its missing neighbour. A lone key is then both
        // neighbours, dt is 0 and the slope is 0 instead of a division by zero; keys sharing one
        // time are covered the same way.
        const auto& prev = c.keys[i > 0 ? i - 1 : i];
        const auto& next = c.keys[i + 1 < n ? i + 1 : i];
        const float dt = next.time - prev.time;
        const float slope = dt > 0 ? (next.value - prev.value) / dt : 0;
        c.keys[i].inTangent = c.keys[i].outTangent = slope;
    }
}

// A resource path that would lead out of the assets folder, refused where the error can name the
// template and field rather than at first use. Empty when `v` is no such path.
std::string RefusedAssetPath(const json& v) {
    // Values that are not strings pass here, because the caller reports a wrong type itself.
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) return {};
    if (std::string problem = Resources::PathProblem(v.get<std::string>()); !problem.empty())
        return "resource path " + v.dump() + " refused: " + problem;
    return {};
}
}  // namespace

// `ptr` must point to an object of exactly the type that `type.kind` names, as the casts below are
// unchecked.
std::string ReadFieldValue(const FieldType& type, void* ptr, const json& v) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return Expect("true or false", v);
            *static_cast<bool*>(ptr) = v.get<bool>();
            return {};
        case FieldKind::Int: {
            long long n = 0;
            if (JsonInt(v, kIntMin, kIntMax, n)) {
                *static_cast<int*>(ptr) = static_cast<int>(n);
                return {};
            }
            // JsonInt fails both for a number it cannot take and for something that is no number,
            // so the two get different messages: 3000000000 is told the range, "3" is told a whole
            // number is needed.
            if (v.is_number()) return "a whole number from " + std::to_string(kIntMin) + " to " + std::to_string(kIntMax) +
                                      " was expected, got " + v.dump();
            return Expect("a whole number", v);
        }
        case FieldKind::Float: {
            if (!v.is_number()) return Expect("a number", v);
            const double d = v.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                return "the number " + v.dump() + " is outside the float range";
            *static_cast<float*>(ptr) = static_cast<float>(d);
            return {};
        }
        case FieldKind::String:
            if (!v.is_string()) return Expect("a text", v);
            *static_cast<std::string*>(ptr) = v.get<std::string>();
            return {};
        case FieldKind::Vec2:
            // The components of a glm vector lie next to each other, so the address of the first
            // serves as a float array.
            return ReadFloats(v, &(*static_cast<vec2*>(ptr))[0], 2) ? "" : Expect("[x, y]", v);
        case FieldKind::Vec3:
            return ReadFloats(v, &(*static_cast<vec3*>(ptr))[0], 3) ? "" : Expect("[x, y, z]", v);
        case FieldKind::Vec4:
            return ReadFloats(v, &(*static_cast<vec4*>(ptr))[0], 4) ? "" : Expect("[x, y, z, w]", v);
        case FieldKind::Quat: {
            float f[4];
            // The number of elements selects the form: three are Euler degrees, four a quaternion.
            // Both go through a local array, so a rejected value leaves the field untouched.
            if (ReadFloats(v, f, 3)) {
                *static_cast<quat*>(ptr) = math::Euler(f[0], f[1], f[2]);
                return {};
            }
            if (ReadFloats(v, f, 4)) {
                // The file order is x, y, z, w but the constructor takes w first: [0, 0, 0, 1]
                // becomes the identity.
                const quat q(f[3], f[0], f[1], f[2]);
                // A zero (or overflowing) quaternion has no direction: normalising it gives NaN.
                const double lengthSquared = double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z;
                // Summed in double, where the square of a large float still fits. The negated
                // comparison also refuses NaN, for which a plain `<=` would be false. [0, 0, 0, 2]
                // has squared length 4 and is accepted, then scaled to length 1.
                if (!(lengthSquared > 1e-12) || !std::isfinite(lengthSquared)) return "a rotation quaternion must not be zero";
                const quat unit = glm::normalize(q);
                if (!std::isfinite(unit.w) || !std::isfinite(unit.x) || !std::isfinite(unit.y) || !std::isfinite(unit.z))
                    return "a rotation quaternion must not be zero";
                *static_cast<quat*>(ptr) = unit;
                return {};
            }
            return Expect("Euler degrees [x, y, z] or a quaternion [x, y, z, w]", v);
        }
        case FieldKind::Color: {
            Color& c = *static_cast<Color*>(ptr);
            if (v.is_string()) return Color::Parse(v.get<std::string>(), c) ? "" : Expect("\"#RRGGBB\" or \"#RRGGBBAA\"", v);
            // Alpha starts at 1 and stays so when only three numbers are given. Components are not
            // clamped: [2, 1, 1] keeps its 2.
            float f[4] = {1, 1, 1, 1};
            if (ReadFloats(v, f, 3) || ReadFloats(v, f, 4)) {
                c = Color(f[0], f[1], f[2], f[3]);
                return {};
            }
            return Expect("a colour (\"#RRGGBB\" or [r, g, b, a])", v);
        }
        case FieldKind::LayerMask: {
            LayerMask& m = *static_cast<LayerMask*>(ptr);
            if (v.is_number_integer()) {
                // 32 bits, written either way: -1 is every layer, as 4294967295 is.
                long long n = 0;
                if (!JsonInt(v, kIntMin, 0xffffffffll, n)) return "a layer mask must fit in 32 bits, got " + v.dump();
                // The cast wraps modulo 2^32, so -2 becomes 0xfffffffe, which is all layers except
                // layer 0.
                m.value = static_cast<uint32_t>(n);
                return {};
            }
            if (!v.is_array()) return Expect("a mask number or a list of layers", v);
            // Collected in a local mask, so an unknown name halfway leaves the field as it was.
            // [0, 3] gives 1 | 8 = 9, a repeated layer changes nothing, and an empty list selects
            // no layer.
            LayerMask out;
            for (const auto& l : v) {
                const int layer = ReadLayer(l);
                // Must come before the shift, which is undefined for a negative count or one of 32
                // and more.
                if (layer < 0 || layer > 31) return "unknown layer " + l.dump();
                out.value |= 1u << layer;
            }
            m = out;
            return {};
        }
        case FieldKind::Curve: {
            // Both a bare list of keys and an object holding it under "keys" are accepted.
            const json& keys = v.is_object() && v.contains("keys") ? v["keys"] : v;
            if (!keys.is_array()) return Expect("a list of keys [time, value(, inTangent, outTangent)]", v);
            AnimationCurve c;
            std::vector<bool> given;
            for (const auto& k : keys) {
                float f[4] = {0, 0, 0, 0};
                // A key has four numbers or two; three are refused. With two, the tangents stay 0
                // until AutoTangents replaces them.
                const bool full = ReadFloats(k, f, 4);
                if (!full && !ReadFloats(k, f, 2)) return Expect("a key [time, value(, inTangent, outTangent)]", k);
                // Equal times are let through; only a step backwards is refused.
                if (!c.keys.empty() && f[0] < c.keys.back().time) return "curve keys must be in time order";
                c.keys.push_back({f[0], f[1], f[2], f[3]});
                given.push_back(full);
            }
            // Waits for the complete list, because a slope needs the key that follows.
            AutoTangents(c, given);
            *static_cast<AnimationCurve*>(ptr) = std::move(c);
            return {};
        }
        case FieldKind::Enum: {
            const auto& names = *type.enumNames;
            if (v.is_number_integer()) {
                long long n = 0;
                // An enum with three names takes 0 to 2; one without names takes any int.
                if (!JsonInt(v, names.empty() ? kIntMin : 0, names.empty() ? kIntMax : static_cast<long long>(names.size()) - 1,
                             n))
                    return "enum value " + v.dump() + " is out of range";
                type.setEnum(ptr, static_cast<int>(n));
                return {};
            }
            if (v.is_string()) {
                // The position in the list is the enum's value, so the names have to be listed in
                // value order from 0. The match is case-sensitive.
                for (size_t i = 0; i < names.size(); ++i)
                    if (names[i] == v.get<std::string>()) {
                        type.setEnum(ptr, static_cast<int>(i));
                        return {};
                    }
                return "unknown enum value " + v.dump();
            }
            return Expect("an enum name or number", v);
        }
        case FieldKind::EntityRef:
        case FieldKind::ComponentRef:
            if (!v.is_null() && !v.is_string()) return Expect("an entity path or null", v);
            return {};  // resolved once the whole document is built
        case FieldKind::Asset:
            if (v.is_null()) {
                // Null clears the field: an empty path and no object.
                type.setAsset(ptr, "", nullptr);
                return {};
            }
            if (!v.is_string()) return Expect("a resource path or null", v);
            if (std::string refused = RefusedAssetPath(v); !refused.empty()) return refused;
            // Only the path is handed over, with no object; nothing is loaded at this point.
            type.setAsset(ptr, v.get<std::string>(), nullptr);
            return {};
        case FieldKind::List: {
            if (!v.is_array()) return Expect("a list", v);
            // The list takes the length of the JSON before its elements are filled, as `at` needs
            // them to exist.
            type.resize(ptr, v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                std::string err = ReadFieldValue(*type.element, type.at(ptr, i), v[i]);
                // Nested lists stack their prefixes from the outside in, as in "item 2: item 0:
                // expected a number, got true".
                if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
            }
            return {};
        }
    }
    return "unsupported field kind";
}

double RoundForDump(double v) {
    // JSON has no infinity or NaN, so these are dumped as 0.
    if (!std::isfinite(v)) return 0;
    // 1.23456 becomes 1.2346. -0.00001 rounds to negative zero, which the next line turns into
    // plain 0.
    const double r = std::round(v * 1e4) / 1e4;
    return r == 0 ? 0.0 : r;  // no "-0"
}

nlohmann::ordered_json DumpVec(const float* v, int n) {
    auto a = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i) a.push_back(RoundForDump(v[i]));
    return a;
}

// Close to the inverse of ReadFieldValue but not exact: numbers are rounded, rotations become
// Euler degrees and references become paths.
nlohmann::ordered_json WriteFieldValue(const FieldType& type, const void* ptr) {
    using oj = nlohmann::ordered_json;
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(ptr);
        case FieldKind::Int: return *static_cast<const int*>(ptr);
        case FieldKind::Float: return RoundForDump(*static_cast<const float*>(ptr));
        case FieldKind::String: return *static_cast<const std::string*>(ptr);
        case FieldKind::Vec2: return DumpVec(&(*static_cast<const vec2*>(ptr))[0], 2);
        case FieldKind::Vec3: return DumpVec(&(*static_cast<const vec3*>(ptr))[0], 3);
        case FieldKind::Vec4: return DumpVec(&(*static_cast<const vec4*>(ptr))[0], 4);
        case FieldKind::Quat: {
            const vec3 e = math::ToEuler(*static_cast<const quat*>(ptr));
            return DumpVec(&e[0], 3);
        }
        case FieldKind::Color: return static_cast<const Color*>(ptr)->ToHex();
        case FieldKind::LayerMask: return static_cast<const LayerMask*>(ptr)->value;
        case FieldKind::Curve: {
            // Made as an array from the start, so a curve without keys is dumped as [] and not as
            // null. The four-number form keeps tangents from being recomputed when such a key is
            // read.
            oj keys = oj::array();
            for (const auto& k : static_cast<const AnimationCurve*>(ptr)->keys)
                keys.push_back({RoundForDump(k.time), RoundForDump(k.value), RoundForDump(k.inTangent),
                                RoundForDump(k.outTangent)});
            return keys;
        }
        case FieldKind::Enum: {
            const int n = type.getEnum(ptr);
            const auto& names = *type.enumNames;
            // A value outside the names is written as its number, which keeps it visible in the
            // dump.
            if (n >= 0 && n < static_cast<int>(names.size())) return names[static_cast<size_t>(n)];
            return n;
        }
        case FieldKind::EntityRef:
        case FieldKind::ComponentRef: {
            // A reference is looked up through the object table, and null is written when nothing
            // is found there. A component appears as the path of its entity, so the dump does not
            // tell two components of one entity apart.
            Object* o = ObjectTable::Find(type.getRef(ptr));
            if (!o) return nullptr;
            if (auto* e = dynamic_cast<Entity*>(o)) return e->Path();
            if (auto* c = dynamic_cast<Component*>(o); c && c->GetEntity()) return c->GetEntity()->Path();
            return nullptr;
        }
        case FieldKind::Asset: {
            // The accessor takes a non-const pointer; the cast is sound only because the field is
            // just read here, and the same holds for the list below.
            const std::string& path = *type.assetPath(const_cast<void*>(ptr));
            if (!path.empty()) return path;
            return type.getAsset(ptr) ? oj("(made at run time)") : oj(nullptr);
        }
        case FieldKind::List: {
            oj a = oj::array();
            const size_t n = type.size(ptr);
            for (size_t i = 0; i < n; ++i) a.push_back(WriteFieldValue(*type.element, type.at(const_cast<void*>(ptr), i)));
            return a;
        }
    }
    return nullptr;
}

}  // namespace engine
