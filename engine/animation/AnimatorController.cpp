/*
 * Turns a JSON document into an AnimatorController, or into one logged error and a null result.
 * LoadFile reads the text, FromText parses the JSON, and FromJson runs the Parser over it. The
 * Parser replaces names with indexes into the controller's lists, so each section is read after
 * the ones it refers to: parameters and clips, then states, then transitions. The first mistake
 * throws and ends the whole parse, so a half-filled controller is never returned. A loader
 * registered at program start lets Resources reach LoadFile.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/data/FieldJson.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Thrown inside the parser only; turned into one error line.
struct BadData {
    std::string what;
};

// Since it never returns, callers can go on after a failed check as if the value were good;
// StateByName, for one, uses its index straight away.
[[noreturn]] void Fail(std::string what) { throw BadData{std::move(what)}; }

// Makes a misspelled key an error instead of a setting that is silently ignored. Check with Object
// first: key() throws on an iterator over anything but an object.
void OnlyKeys(const json& obj, std::initializer_list<const char*> keys, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) Fail(where + ": unknown key \"" + it.key() + "\"");
    }
}

// Hands back the reference it was given, so it can wrap an expression; the result lives only as
// long as the document.
const json& Object(const json& v, const std::string& where) {
    if (!v.is_object()) Fail(where + ": expected an object, got " + v.dump());
    return v;
}

std::string Text(const json& obj, const char* key, const std::string& where) {
    // The check must precede the lookup, because operator[] on a const json has no defined result
    // for a missing key.
    if (!obj.contains(key)) Fail(where + ": \"" + key + "\" is missing");
    const json& v = obj[key];
    if (!v.is_string() || v.get<std::string>().empty()) Fail(where + ": \"" + key + "\" must be a non-empty text");
    return v.get<std::string>();
}

// The fallback stands in only for an absent key. A key that is present with null or a text is an
// error.
float Number(const json& obj, const char* key, float fallback, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        Fail(where + ": \"" + key + "\" must be a number, got " + v.dump());
    return v.get<float>();
}

// Strict about the type: 0, 1 or "true" in quotes fail.
bool Flag(const json& obj, const char* key, bool fallback, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].is_boolean()) Fail(where + ": \"" + key + "\" must be true or false");
    return obj[key].get<bool>();
}

class Parser {
public:
    explicit Parser(AnimatorController& c) : c_(c) {}

    void Parse(const json& doc) {
        Object(doc, "document");
        OnlyKeys(doc, {"parameters", "clips", "states", "defaultState", "transitions"}, "document");
        if (doc.contains("parameters")) Parameters(doc["parameters"]);
        if (doc.contains("clips")) Clips(doc["clips"]);
        // States are the one required section. The order of reading is fixed here, so the order of
        // the sections in the document does not matter.
        if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
            Fail("\"states\" must be a list of at least one state");
        States(doc["states"]);
        // Can only be resolved once the states are in the list.
        if (doc.contains("defaultState")) {
            const std::string name = Text(doc, "defaultState", "document");
            c_.defaultState = c_.FindState(name);
            if (c_.defaultState < 0) Fail("defaultState: no state \"" + name + "\"");
        }
        if (doc.contains("transitions")) Transitions(doc["transitions"]);
    }

private:
    void Parameters(const json& list) {
        if (!list.is_array()) Fail("\"parameters\" must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "parameter " + std::to_string(i);
            const json& p = Object(list[i], where);
            OnlyKeys(p, {"name", "type", "default"}, where);
            AnimatorParameter param;
            param.name = Text(p, "name", where);
            const std::string type = Text(p, "type", where);
            // From here on messages carry the name as well as the position, which is easier to
            // find in a long list.
            const std::string at = where + " (\"" + param.name + "\")";
            // Lookups return the first match, so a second parameter of the same name could never
            // be reached.
            if (c_.FindParameter(param.name) >= 0) Fail(at + ": the name is used twice");
            if (type == "float") {
                param.type = ParameterType::Float;
                param.defaultFloat = Number(p, "default", 0, at);
            } else if (type == "int") {
                param.type = ParameterType::Int;
                const float d = Number(p, "default", 0, at);
                // 2.0 is accepted and becomes 2; 2.5 is refused rather than cut down.
                if (std::floor(d) != d) Fail(at + ": the default of an int must be a whole number");
                param.defaultInt = static_cast<int>(d);
            } else if (type == "bool") {
                param.type = ParameterType::Bool;
                param.defaultBool = Flag(p, "default", false, at);
            } else if (type == "trigger") {
                param.type = ParameterType::Trigger;
                if (p.contains("default")) Fail(at + ": a trigger has no default");
            } else {
                Fail(at + ": type must be float, int, bool or trigger, not \"" + type + "\"");
            }
            c_.parameters.push_back(std::move(param));
        }
    }

    // Gives each path one index, shared by all clips. If "." is met first it gets 0, then "Arm"
    // gets 1, and a later empty path finds 0 again because it also stands for the animated entity.
    // Animator::BindBones keeps its bones in this same order.
    int Bone(const std::string& path) {
        const std::string key = path.empty() ? "." : path;
        for (size_t i = 0; i < c_.bones.size(); ++i)
            if (c_.bones[i] == key) return static_cast<int>(i);
        c_.bones.push_back(key);
        return static_cast<int>(c_.bones.size() - 1);
    }

    void Clips(const json& clips) {
        if (!clips.is_object()) Fail("\"clips\" must be an object of named clips");
        // The json object iterates in key order, so clip indexes follow the sorted names and not
        // the order in the text. Its keys are unique, which is why no check for a repeated name is
        // needed here.
        for (auto it = clips.begin(); it != clips.end(); ++it) {
            const std::string where = "clip \"" + it.key() + "\"";
            const json& def = Object(it.value(), where);
            OnlyKeys(def, {"length", "loop", "tracks"}, where);
            AnimationClip clip;
            clip.name = it.key();
            clip.loop = Flag(def, "loop", false, where);
            float lastKey = 0;
            if (def.contains("tracks")) {
                if (!def["tracks"].is_array()) Fail(where + ": \"tracks\" must be a list");
                for (size_t i = 0; i < def["tracks"].size(); ++i)
                    Track(def["tracks"][i], where + " track " + std::to_string(i), clip, lastKey);
            }
            // Must follow the tracks, which raise lastKey. Curves ending at 0.4 and 0.9 give a
            // length of 0.9; a clip with no tracks, or with its only keys at 0, gets 1.
            clip.length = Number(def, "length", lastKey > 0 ? lastKey : 1, where);
            // The Animator divides by this length to get normalized time.
            if (clip.length <= 0) Fail(where + ": length must be above 0");
            c_.clips.push_back(std::move(clip));
        }
    }

    // One JSON track becomes one AnimationTrack for each channel it names: a bone with position
    // and scale adds two, both with the same bone index.
    void Track(const json& t, const std::string& where, AnimationClip& clip, float& lastKey) {
        Object(t, where);
        OnlyKeys(t, {"bone", "position", "rotation", "scale"}, where);
        if (!t.contains("bone") || !t["bone"].is_string()) Fail(where + ": \"bone\" must be a path text (\".\" for the animated entity)");
        const int bone = Bone(t["bone"].get<std::string>());
        bool any = false;
        for (auto [key, channel] : {std::pair{"position", TrackChannel::Position},
                                    std::pair{"rotation", TrackChannel::Rotation},
                                    std::pair{"scale", TrackChannel::Scale}}) {
            if (!t.contains(key)) continue;
            const std::string at = where + " " + key;
            const json& axes = Object(t[key], at);
            OnlyKeys(axes, {"x", "y", "z"}, at);
            AnimationTrack track;
            track.bone = bone;
            track.channel = channel;
            const char* names[3] = {"x", "y", "z"};
            for (int a = 0; a < 3; ++a) {
                if (!axes.contains(names[a])) continue;
                // Returns an error text, empty on success.
                std::string err = ReadFieldValue(FieldTypeOf<AnimationCurve>(), &track.axes[a], axes[names[a]]);
                if (!err.empty()) Fail(at + "." + names[a] + ": " + err);
                // Also protects the back() below, which needs at least one key.
                if (track.axes[a].keys.empty()) Fail(at + "." + names[a] + ": a curve needs at least one key");
                track.hasAxis[a] = true;
                lastKey = std::max(lastKey, track.axes[a].keys.back().time);
            }
            clip.tracks.push_back(std::move(track));
            any = true;
        }
        // An entry that names a bone but no channel would have no effect, so it is treated as a
        // mistake.
        if (!any) Fail(where + ": a track moves position, rotation or scale");
    }

    void States(const json& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "state " + std::to_string(i);
            const json& s = Object(list[i], where);
            OnlyKeys(s, {"name", "clip", "speed", "speedParameter"}, where);
            AnimatorState state;
            state.name = Text(s, "name", where);
            const std::string at = where + " (\"" + state.name + "\")";
            // Searches only the states read so far, as the current one is added at the end of the
            // loop.
            if (c_.FindState(state.name) >= 0) Fail(at + ": the name is used twice");
            // The clip is optional. A state without one keeps a negative index, which the Animator
            // plays as the rest pose with a length of one second.
            if (s.contains("clip")) {
                const std::string clip = Text(s, "clip", at);
                for (size_t k = 0; k < c_.clips.size(); ++k)
                    if (c_.clips[k].name == clip) state.clip = static_cast<int>(k);
                if (state.clip < 0) Fail(at + ": no clip \"" + clip + "\"");
            }
            state.speed = Number(s, "speed", 1, at);
            if (s.contains("speedParameter")) {
                const std::string p = Text(s, "speedParameter", at);
                state.speedParameter = c_.FindParameter(p);
                // The index is tested first, so a missing parameter never reaches the array
                // access. The type has to be float because Animator::StateSpeed reads the float
                // slot of the value.
                if (state.speedParameter < 0 || c_.parameters[size_t(state.speedParameter)].type != ParameterType::Float)
                    Fail(at + ": speedParameter \"" + p + "\" is not a float parameter");
            }
            c_.states.push_back(std::move(state));
        }
    }

    // Turns a name into an index that is valid in the finished list. All states are known by now,
    // so a transition may refer to any of them, itself included.
    int StateByName(const json& v, const std::string& where) {
        if (!v.is_string()) Fail(where + ": a state name must be a text, got " + v.dump());
        const int s = c_.FindState(v.get<std::string>());
        if (s < 0) Fail(where + ": no state \"" + v.get<std::string>() + "\"");
        return s;
    }

    void Transitions(const json& list) {
        if (!list.is_array()) Fail("\"transitions\" must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "transition " + std::to_string(i);
            const json& t = Object(list[i], where);
            OnlyKeys(t, {"from", "to", "conditions", "exitTime", "blend", "toSelf"}, where);
            AnimatorTransition tr;
            if (!t.contains("from")) Fail(where + ": \"from\" is missing (a state, a list of states or \"Any\")");
            const json& from = t["from"];
            // "Any" has its special meaning only as a plain text. Inside a list it is looked up as
            // an ordinary state name.
            if (from.is_string() && from.get<std::string>() == "Any") {
                tr.fromAny = true;
            } else if (from.is_array()) {
                for (const json& f : from) tr.from.push_back(StateByName(f, where + " from"));
                if (tr.from.empty()) Fail(where + ": \"from\" lists no state");
            } else {
                tr.from.push_back(StateByName(from, where + " from"));
            }
            if (!t.contains("to")) Fail(where + ": \"to\" is missing");
            tr.to = StateByName(t["to"], where + " to");
            // -1 marks "no exit time", so a written negative value has to be refused on the next
            // line. 0 is a real exit time, already met when the state is entered.
            tr.exitTime = t.contains("exitTime") ? Number(t, "exitTime", 0, where) : -1;
            if (t.contains("exitTime") && tr.exitTime < 0) Fail(where + ": exitTime must be 0 or more");
            // A blend left out is 0.1 seconds; an explicit 0 cuts without a fade.
            tr.blend = Number(t, "blend", 0.1f, where);
            if (tr.blend < 0) Fail(where + ": blend must be 0 or more");
            tr.toSelf = Flag(t, "toSelf", false, where);
            if (t.contains("conditions")) {
                if (!t["conditions"].is_array()) Fail(where + ": \"conditions\" must be a list");
                for (size_t k = 0; k < t["conditions"].size(); ++k)
                    tr.conditions.push_back(Condition(t["conditions"][k], where + " condition " + std::to_string(k)));
            }
            if (tr.conditions.empty() && tr.exitTime < 0)
                Fail(where + ": a transition needs conditions or an exit time, or it would fire every frame");
            // Kept in document order, which Animator::CheckTransitions uses as priority.
            c_.transitions.push_back(std::move(tr));
        }
    }

    AnimatorCondition Condition(const json& v, const std::string& where) {
        Object(v, where);
        OnlyKeys(v, {"parameter", "is", "greater", "less", "equals", "notEqual"}, where);
        const std::string name = Text(v, "parameter", where);
        AnimatorCondition c;
        c.parameter = c_.FindParameter(name);
        if (c.parameter < 0) Fail(where + ": no parameter \"" + name + "\"");
        const ParameterType type = c_.parameters[size_t(c.parameter)].type;
        // Counts the operand keys present, so each parameter type below can insist on its own
        // form.
        const int operands = int(v.contains("is")) + int(v.contains("greater")) + int(v.contains("less")) +
                             int(v.contains("equals")) + int(v.contains("notEqual"));
        if (type == ParameterType::Trigger) {
            if (operands) Fail(where + ": a trigger condition takes no operand");
            // Triggers are tested like a bool that is true; the Animator clears them when the
            // transition fires.
            c.mode = ConditionMode::If;
            return c;
        }
        if (type == ParameterType::Bool) {
            // Passes with no operand or with "is" alone. With both "is" and "less" the count is 2
            // against 1 and it fails. Leaving "is" out means true.
            if (operands != int(v.contains("is")))
                Fail(where + ": a bool condition takes only \"is\": true or false");
            c.mode = Flag(v, "is", true, where) ? ConditionMode::If : ConditionMode::IfNot;
            return c;
        }
        // After this check exactly one of the four keys is present, so the loop below sets the
        // mode and threshold once.
        if (operands != 1 || v.contains("is"))
            Fail(where + ": a number condition takes one of greater, less, equals, notEqual");
        for (auto [key, mode] : {std::pair{"greater", ConditionMode::Greater}, std::pair{"less", ConditionMode::Less},
                                 std::pair{"equals", ConditionMode::Equals},
                                 std::pair{"notEqual", ConditionMode::NotEqual}})
            if (v.contains(key)) {
                c.mode = mode;
                c.threshold = Number(v, key, 0, where);
            }
        // An exact match on a float is unreliable, since computed values carry rounding.
        if (type == ParameterType::Float && (c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual))
            Fail(where + ": a float parameter is compared with greater or less only");
        return c;
    }

    AnimatorController& c_;
};

}  // namespace

// Exact, case-sensitive match; -1 when there is none. The parser uses it both to resolve names and
// to detect repeated ones.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& doc, const std::string& origin) {
    auto c = std::make_shared<AnimatorController>();
    // Set before parsing, since the Animator's messages show it next to the entity.
    c->origin = origin;
    try {
        Parser(*c).Parse(doc);
    } catch (const BadData& e) {
        Log::Error("animator controller " + origin + ": " + e.what);
        return nullptr;
    } catch (const json::exception& e) {
        Log::Error("animator controller " + origin + ": " + e.what());
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromText(const std::string& text, const std::string& origin) {
    json doc;
    // Text that is not valid JSON stops here, before any check of its structure.
    if (std::string err; !ParseJson(text, doc, err)) {
        Log::Error("animator controller " + origin + ": " + err);
        return nullptr;
    }
    return FromJson(doc, origin);
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& resourcePath) {
    std::string text;
    // ReadFile reports failure through a non-empty error text, which is used in the log line.
    if (std::string err = Resources::ReadFile(resourcePath, ".json", kDocumentFile, text); !err.empty()) {
        Log::Error("animator controller " + err + "; cannot open the file");
        return nullptr;
    }
    // The file path becomes the origin, so later messages point to the file and not just the
    // resource name.
    return FromText(text, Resources::FilePath(resourcePath, ".json"));
}

namespace {
// The constant exists for its initializer, which registers the loader before main without an
// explicit call. A failed load passes through as a null pointer.
const bool kControllerLoader = [] {
    Resources::RegisterLoader(AssetTraits<AnimatorController>::kKind, [](const std::string& path) -> std::shared_ptr<void> {
        return AnimatorController::LoadFile(path);
    });
    return true;
}();
}  // namespace

}  // namespace engine
