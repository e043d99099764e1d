#pragma once
// Plays an AnimatorController on an entity: typed parameters, a current state, transitions on
// parameter conditions, and the procedural pose of the state's clip written to named child
// bones every frame (cross-faded across transitions). Advanced by the AnimatorSystem after
// Update and the routines; a disabled animator is not advanced, so its pose freezes.
//
// Without a controller the parameters are still kept (game code may read them back); with one,
// a parameter or state the controller does not know is reported once per name.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace engine {

class Animator : public Component {
    STILLCUT_COMPONENT(Animator)
public:
    Asset<AnimatorController> controller;
    float speed = 1;           // playback rate of every state
    bool unscaledTime = false;  // run on real time (UI animators that play while the level is frozen)
    // The state playing. In a template: the state to start in (empty: the controller's default).
    std::string state;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name);
    int GetInteger(std::string_view name);
    float GetFloat(std::string_view name);
    bool HasParameter(std::string_view name);

    // Switches to the state at once, from the clip's start. Without a normalised time, a state
    // that is already playing goes on undisturbed.
    void Play(std::string_view stateName);
    void Play(std::string_view stateName, float normalizedTime);
    // Switches with a cross-fade of `seconds` from the current pose.
    void CrossFade(std::string_view stateName, float seconds);

    const std::string& CurrentState() {
        EnsureBound();
        return state;
    }
    bool IsInState(std::string_view stateName) { return CurrentState() == stateName; }
    // Seconds played in the current state over its clip's length (grows past 1 when looping).
    float NormalizedTime();
    bool IsInTransition() const { return previous_ >= 0; }
    const AnimatorController* Controller();

    // One frame of `dt` seconds: time, transitions, then the pose. Called by the AnimatorSystem.
    void Advance(float dt);

private:
    struct Value {
        std::string name;
        ParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Bone {
        Ref<Entity> entity;
        vec3 position{0};
        quat rotation{1, 0, 0, 0};
        vec3 scale{1};
        // The channels some clip of the controller animates (position, rotation, scale). Only
        // those are written: the others belong to whoever else sets them (a power-up's scale).
        bool drives[3] = {false, false, false};
    };

    void EnsureBound();
    // The index of a state to start, or -1 (reported once) when there is no controller or state.
    int StateToPlay(std::string_view stateName);
    void BindBones();
    // One bone's pose: its rest placement moved by `o`, in the channels the controller drives.
    static void Write(const Bone& b, Entity* e, const BoneOffset& o);
    Value* Param(std::string_view name, ParameterType type, bool forWrite);
    void ReportOnce(const std::string& key, const std::string& text);
    std::string Who() const;
    void Enter(int stateIndex, double seconds, float blend);
    float StateSpeed(int stateIndex) const;
    double StateLength(int stateIndex) const;
    bool Holds(const AnimatorTransition& t) const;
    void CheckTransitions();
    void ApplyPose();
    void ApplyRest();

    std::shared_ptr<AnimatorController> ctrl_;
    bool bound_ = false;
    // What was bound, so a controller set (or replaced) later is picked up.
    std::string boundPath_;
    const void* boundAsset_ = nullptr;
    bool bonesBound_ = false;
    std::vector<Value> values_;  // the controller's parameters in order, then any others set
    int current_ = -1;
    double time_ = 0;
    int previous_ = -1;  // state faded out of, while a cross-fade runs
    double previousTime_ = 0;
    float blend_ = 0, blendElapsed_ = 0;
    std::vector<Bone> bones_;
    std::vector<BoneOffset> from_, to_;
    std::vector<std::string> reported_;
};

}  // namespace engine
