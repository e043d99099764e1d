#pragma once
// The state machine an Animator plays: typed parameters, named states (each showing a pose
// clip), transitions on parameter conditions, and the clips. Loaded from JSON at
// assets/<path>.json (format in docs/animation.md) through Resources, kind "AnimatorController".

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Resources.h"

namespace engine {

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = 0;  // index into parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into clips; -1 holds the rest pose
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying the speed, or -1
};

struct AnimatorTransition {
    bool fromAny = false;
    std::vector<int> from;  // state indices (when not from any state)
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    float exitTime = -1;  // normalised time of the source state it waits for; < 0: none
    float blend = 0.1f;   // seconds of cross-fade
    bool toSelf = false;  // a from-any transition may restart the state it is in
};

class AnimatorController {
public:
    std::string origin;  // file it came from, for error lines
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // checked in this order; the first that holds fires
    std::vector<AnimationClip> clips;
    std::vector<std::string> bones;  // paths below the animator's entity ("." for itself)
    int defaultState = 0;

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    // nullptr, with one error line naming the origin and the faulty element, on bad data.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, const std::string& origin);
    static std::shared_ptr<AnimatorController> FromText(const std::string& text, const std::string& origin);
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& resourcePath);
};

template <>
struct AssetTraits<AnimatorController> {
    static constexpr const char* kKind = "AnimatorController";
};

}  // namespace engine
