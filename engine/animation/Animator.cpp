/*
 * Runs a state machine over a controller's states and writes the resulting pose to the entity's
 * bones. Public calls go through EnsureBound, which loads the controller, copies its parameters
 * and enters the start state, so a controller may be set or replaced at any time. Setters only
 * store values; Advance is where they take effect, moving the clocks, firing at most one
 * transition and writing the pose. Conditions and state speeds refer to parameters by index, so
 * values_ must begin with the controller's parameters in their own order.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimatorSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Animator);

namespace {
const char* ParameterTypeName(ParameterType t) {
    switch (t) {
        case ParameterType::Float: return "float";
        case ParameterType::Int: return "int";
        case ParameterType::Bool: return "bool";
        case ParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

void Animator::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("controller", controller);
    v("speed", speed);
    v("unscaledTime", unscaledTime);
    v("state", state);
}

void Animator::OnEnable() {
    // Without an AnimatorSystem in the world nothing registers; parameters can still be set and
    // read.
    if (auto* s = GetWorld().GetSystem<AnimatorSystem>()) s->Register(this);
}

void Animator::OnDisable() {
    if (auto* s = GetWorld().GetSystem<AnimatorSystem>()) s->Unregister(this);
}

std::string Animator::Who() const {
    std::string who = "Animator " + (GetEntity() ? GetEntity()->Path() : std::string("?"));
    if (ctrl_) who += " (" + ctrl_->origin + ")";
    return who;
}

// The list of keys outlives a change of controller, so a name reported under one controller stays
// silent under the next. EnsureBound and StateToPlay share the "state:" prefix, so a missing state
// is logged once whichever of them meets it first.
void Animator::ReportOnce(const std::string& key, const std::string& text) {
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
    reported_.push_back(key);
    Log::Error(Who() + ": " + text);
}

const AnimatorController* Animator::Controller() {
    EnsureBound();
    return ctrl_.get();
}

void Animator::EnsureBound() {
    // With a path, only the path is compared, so a controller that failed to load is not tried
    // again on each call until the path changes. Without one, the asset pointer tells whether
    // another controller was set.
    if (bound_ && controller.path == boundPath_ && (!controller.path.empty() || controller.ptr.get() == boundAsset_))
        return;
    const bool rebinding = bound_;
    bound_ = true;
    boundPath_ = controller.path;
    boundAsset_ = controller.ptr.get();
    if (rebinding) {
        // A new controller: its own parameters and default state, and the bones back at rest.
        ApplyRest();
        values_.clear();
        bones_.clear();
        bonesBound_ = false;
        current_ = previous_ = -1;
        ctrl_.reset();
    }
    if (controller.Empty()) return;
    ctrl_ = controller.Shared();
    boundAsset_ = controller.ptr.get();
    if (!ctrl_) {
        ReportOnce("controller", "the controller \"" + controller.path + "\" could not be loaded; the pose stays");
        return;
    }
    // Same order as ctrl_->parameters: a condition with parameter 2 reads values_[2].
    for (const AnimatorParameter& p : ctrl_->parameters)
        values_.push_back({p.name, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    int start = ctrl_->defaultState;
    if (!state.empty()) {
        const int s = ctrl_->FindState(state);
        if (s >= 0)
            start = s;
        else
            ReportOnce("state:" + state, "no state \"" + state + "\" to start in; starting in \"" +
                                             ctrl_->states[size_t(start)].name + "\"");
    }
    Enter(start, 0, 0);
}

// Records the current local placement as rest, so it has to run before the first pose is written.
// A bone that is not found keeps its slot with an empty entity, because tracks refer to bones by
// index.
void Animator::BindBones() {
    bonesBound_ = true;
    if (!ctrl_) return;
    bones_.assign(ctrl_->bones.size(), {});
    for (size_t i = 0; i < bones_.size(); ++i) {
        const std::string& path = ctrl_->bones[i];
        Entity* e = path == "." ? GetEntity() : GetEntity()->Find(path);
        if (!e) {
            ReportOnce("bone:" + path, "bone \"" + path + "\" is not below " + GetEntity()->Path() + "; it is left out");
            continue;
        }
        bones_[i] = {e, e->transform.LocalPosition(), e->transform.LocalRotation(), e->transform.LocalScale()};
    }
    // Collects the channels over all clips, not just the current one. If a single clip scales bone
    // 2, bones_[2].drives[2] is set and that scale is written in every state. The cast relies on
    // the order Position, Rotation, Scale in TrackChannel.
    for (const AnimationClip& clip : ctrl_->clips)
        for (const AnimationTrack& track : clip.tracks)
            if (track.bone >= 0 && static_cast<size_t>(track.bone) < bones_.size())
                bones_[static_cast<size_t>(track.bone)].drives[static_cast<int>(track.channel)] = true;
    from_.assign(bones_.size(), {});
    to_.assign(bones_.size(), {});
}

// Returns null on a type mismatch, so the setter drops the write and the getter gives 0 or false.
// An unknown name is created only for a write, behind the controller's own parameters so that
// their indexes hold. The pointer is good only until values_ next grows.
Animator::Value* Animator::Param(std::string_view name, ParameterType type, bool forWrite) {
    EnsureBound();
    for (Value& v : values_) {
        if (v.name != name) continue;
        if (v.type == type) return &v;
        ReportOnce("type:" + std::string(name), "parameter \"" + std::string(name) + "\" is a " +
                                                   ParameterTypeName(v.type) + ", not a " + ParameterTypeName(type));
        return nullptr;
    }
    if (ctrl_)
        ReportOnce("param:" + std::string(name), "no parameter \"" + std::string(name) + "\" in the controller");
    if (!forWrite) return nullptr;
    values_.push_back({std::string(name), type});
    return &values_.back();
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Param(name, ParameterType::Bool, true)) v->b = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Param(name, ParameterType::Int, true)) v->i = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Param(name, ParameterType::Float, true)) v->f = value;
}
void Animator::SetTrigger(std::string_view name) {
    // A trigger shares the bool slot. It stays set over as many frames as it takes until a
    // transition that names it fires or ResetTrigger clears it.
    if (Value* v = Param(name, ParameterType::Trigger, true)) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Param(name, ParameterType::Trigger, true)) v->b = false;
}
bool Animator::GetBool(std::string_view name) {
    const Value* v = Param(name, ParameterType::Bool, false);
    return v && v->b;
}
int Animator::GetInteger(std::string_view name) {
    const Value* v = Param(name, ParameterType::Int, false);
    return v ? v->i : 0;
}
float Animator::GetFloat(std::string_view name) {
    const Value* v = Param(name, ParameterType::Float, false);
    return v ? v->f : 0;
}
// Also true for names that were only added by a setter, whatever their type.
bool Animator::HasParameter(std::string_view name) {
    EnsureBound();
    return std::any_of(values_.begin(), values_.end(), [&](const Value& v) { return v.name == name; });
}

// ---------------------------------------------------------------- states

float Animator::StateSpeed(int s) const {
    const AnimatorState& st = ctrl_->states[size_t(s)];
    float k = st.speed;
    // The parameter multiplies the state's own speed: speed 1.5 with a parameter of 2 plays at 3,
    // and a parameter of 0 halts the state.
    if (st.speedParameter >= 0) k *= values_[size_t(st.speedParameter)].f;
    return k;
}

double Animator::StateLength(int s) const {
    const int clip = ctrl_->states[size_t(s)].clip;
    // A state without a clip counts as one second long, so exit times and NormalizedTime still
    // have a length to divide by.
    return clip >= 0 ? ctrl_->clips[size_t(clip)].length : 1.0;
}

float Animator::NormalizedTime() {
    EnsureBound();
    if (!ctrl_ || current_ < 0) return 0;
    return static_cast<float>(time_ / StateLength(current_));
}

// Only one outgoing state is kept: entering C while A still fades into B fades from B alone. The
// old state and time are saved before current_ and time_ are overwritten. With no current state,
// as at the first start, there is nothing to fade from and the blend is ignored.
void Animator::Enter(int s, double seconds, float blend) {
    if (blend > 0 && current_ >= 0) {
        previous_ = current_;
        previousTime_ = time_;
        blend_ = blend;
        blendElapsed_ = 0;
    } else {
        previous_ = -1;
    }
    current_ = s;
    time_ = seconds;
    state = ctrl_->states[size_t(s)].name;
}

void Animator::Play(std::string_view stateName) {
    EnsureBound();
    if (ctrl_ && state == stateName && current_ >= 0) return;
    Play(stateName, 0);
}

int Animator::StateToPlay(std::string_view stateName) {
    EnsureBound();
    if (!ctrl_) {
        ReportOnce("play", "cannot play \"" + std::string(stateName) + "\" without a controller");
        return -1;
    }
    const int s = ctrl_->FindState(stateName);
    if (s < 0) ReportOnce("state:" + std::string(stateName), "no state \"" + std::string(stateName) + "\"");
    return s;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    const int s = StateToPlay(stateName);
    // The time is a share of the clip: 0.5 of a 2 second clip starts at 1 second. Negative values
    // start at 0. Unlike the overload without a time, this restarts a state that is already
    // playing.
    if (s >= 0) Enter(s, std::max(0.0f, normalizedTime) * StateLength(s), 0);
}

void Animator::CrossFade(std::string_view stateName, float seconds) {
    const int s = StateToPlay(stateName);
    // A state that is already playing is restarted too, fading from its own earlier time. Zero
    // seconds gives a plain cut.
    if (s >= 0) Enter(s, 0, std::max(0.0f, seconds));
}

bool Animator::Holds(const AnimatorTransition& t) const {
    if (t.fromAny) {
        // Without this, an "Any" transition would restart its own target on each frame its
        // conditions hold.
        if (t.to == current_ && !t.toSelf) return false;
    } else if (std::find(t.from.begin(), t.from.end(), current_) == t.from.end()) {
        return false;
    }
    // Exit time is counted in clip lengths: 1.5 seconds into a 2 second clip is 0.75. The small
    // margin keeps rounding in the summed frame times from delaying the exit by a frame. A
    // negative exit time means there is none.
    if (t.exitTime >= 0 && time_ / StateLength(current_) + 1e-6 < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[size_t(c.parameter)];
        const float x = v.type == ParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v.b; break;
            case ConditionMode::IfNot: ok = !v.b; break;
            case ConditionMode::Greater: ok = x > c.threshold; break;
            case ConditionMode::Less: ok = x < c.threshold; break;
            case ConditionMode::Equals: ok = x == c.threshold; break;
            case ConditionMode::NotEqual: ok = x != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::CheckTransitions() {
    // List order is priority: the first transition that holds wins. Only its own triggers are used
    // up; those of the others stay set.
    for (const AnimatorTransition& t : ctrl_->transitions) {
        if (!Holds(t)) continue;
        for (const AnimatorCondition& c : t.conditions)
            if (values_[size_t(c.parameter)].type == ParameterType::Trigger) values_[size_t(c.parameter)].b = false;
        Enter(t.to, 0, t.blend);
        return;  // one transition per frame
    }
}

void Animator::Advance(float dt) {
    EnsureBound();
    if (!ctrl_ || current_ < 0) return;
    if (!bonesBound_) BindBones();
    // The fade runs on this step, without the state's own speed: at animator speed 2 a blend of
    // 0.2 lasts 0.1 seconds of dt.
    const double step = static_cast<double>(dt) * speed;
    time_ += step * StateSpeed(current_);
    if (previous_ >= 0) {
        previousTime_ += step * StateSpeed(previous_);
        blendElapsed_ += static_cast<float>(step);
        if (blendElapsed_ >= blend_) previous_ = -1;
    }
    // Checked after the clocks move, so an exit time reached in this frame counts, and before the
    // pose, so the new state is sampled in the same frame.
    CheckTransitions();
    ApplyPose();
}

void Animator::Write(const Bone& b, Entity* e, const BoneOffset& o) {
    if (b.drives[static_cast<int>(TrackChannel::Position)]) e->transform.SetLocalPosition(b.position + o.position);
    // The order of the product matters: the offset turns the bone about its own rested axes.
    if (b.drives[static_cast<int>(TrackChannel::Rotation)]) e->transform.SetLocalRotation(b.rotation * o.rotation);
    if (b.drives[static_cast<int>(TrackChannel::Scale)]) e->transform.SetLocalScale(b.scale * o.scale);
}

void Animator::ApplyRest() {
    for (const Bone& b : bones_)
        if (Entity* e = b.entity.Get()) Write(b, e, BoneOffset{});
}

void Animator::ApplyPose() {
    if (bones_.empty()) return;
    // Sample touches only the bones its clip moves, so the others must be reset here or they would
    // keep last frame's offsets.
    std::fill(to_.begin(), to_.end(), BoneOffset{});
    if (const int clip = ctrl_->states[size_t(current_)].clip; clip >= 0) ctrl_->clips[size_t(clip)].Sample(time_, to_);
    float w = 1;
    if (previous_ >= 0) {
        std::fill(from_.begin(), from_.end(), BoneOffset{});
        if (const int clip = ctrl_->states[size_t(previous_)].clip; clip >= 0)
            ctrl_->clips[size_t(clip)].Sample(previousTime_, from_);
        // Weight of the new state: 0.05 seconds into a 0.2 second blend gives 0.25, a quarter new
        // and three quarters old. On the frame a fade begins it is 0, the old pose alone.
        w = blend_ > 0 ? std::clamp(blendElapsed_ / blend_, 0.0f, 1.0f) : 1;
    }
    Entity* self = GetEntity();
    for (size_t i = 0; i < bones_.size(); ++i) {
        Entity* e = bones_[i].entity.Get();
        // A bone that was destroyed or taken off the character (a dropped weapon) is let go.
        if (!e || !e->IsChildOf(self)) continue;
        BoneOffset o = to_[i];
        if (w < 1) {
            o.position = glm::mix(from_[i].position, o.position, w);
            o.rotation = math::Slerp(from_[i].rotation, o.rotation, w);
            o.scale = glm::mix(from_[i].scale, o.scale, w);
        }
        // Every channel the controller moves is written each frame, at rest when the state leaves
        // it alone, so a pose never lingers after the state that made it.
        Write(bones_[i], e, o);
    }
}

}  // namespace engine
