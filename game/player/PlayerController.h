#pragma once
// The player character. It owns the skin and weapon models, reads the on-screen joystick every
// frame, moves and turns in every physics step and carries the outcome flags and the kill count
// the rest of the game polls. It also drives the game's rule of time: while a level runs, the
// time scale follows the thumb (0 with the thumb lifted, the deflection floored at 0.4 while it
// drags).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include "engine/geometry/GeometryAssets.h"
#include "engine/geometry/MeshSlicer.h"

namespace engine {
class Animator;
class Camera;
class Joystick;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace game {

class GameState;
class GameUi;
class SliceDetection;
class SwordMesh;

class PlayerController : public engine::Component {
    STILLCUT_COMPONENT(PlayerController)
public:
    engine::Ref<engine::Animator> playerAnimator;
    engine::Ref<GameState> gm;
    engine::Ref<GameUi> uIManager;
    float speed = 1;
    float rotationSpeed = 50;
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::Joystick> joystick;
    float inputX = 0;
    float inputY = 0;
    bool isMoving = false;
    bool isDie = false;
    bool isWin = false;
    std::vector<engine::Ref<SliceDetection>> cutPlane;
    engine::LayerMask cuttableLayer;
    engine::Asset<engine::Material> cutMaterial;
    std::vector<engine::vec3> rangeCut;
    std::vector<engine::Ref<SwordMesh>> swordMesh;
    std::vector<engine::Ref<engine::Entity>> skinChose;
    engine::Ref<engine::ParticleSystem> flyFX;
    int nbrKill = 0;
    engine::Ref<engine::Entity> jetpackAnchor;
    bool feverMode = false;
    bool sonicMode = false;
    engine::Ref<engine::Entity> lightningEffect;
    float cutCalculate = 1.5f;

    // Joystick deflections below this run the level at this speed, with finer physics steps.
    static constexpr float kMinTimeScale = 0.4f;
    static constexpr float kSlowStep = 0.01f;
    static constexpr float kNormalStep = 0.02f;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void InitialisePlayer();
    void Move();
    void Rotate(engine::vec2 direction);
    bool IsGrounded();
    void Die();
    void Win();
    void HostageKilled();
    void UpdatePlayerSkinWeapon();
    // The bonus modes a floor button starts, run on the player (game/player/PlayerModes.cpp):
    // fever doubles the weapons and triples the cut boxes for 10 s of scaled time, sonic makes
    // the character 8 faster for 5 s. Overlapping runs restore what the first one found.
    engine::Routine FeverMode();
    engine::Routine SonicMode();

    // The cut around edge `swordNumber` (game/player/PlayerSlice.cpp): every cuttable object in
    // the box around the edge is split by the edge's plane and its pieces fly off as debris.
    void Slice(int swordNumber);
    std::optional<engine::SlicedHull> SliceObject(int swordNumber, engine::Entity* obj,
                                                  std::shared_ptr<engine::Material> crossSectionMaterial);
    // What a cut piece becomes, by the kind of object it came from.
    void AddHullComponents(engine::Entity* go);
    void AddHullComponentsAddMass(engine::Entity* go, float massToAdd);
    void AddHullComponentsAndMaterial(engine::Entity* go, const engine::Asset<engine::Material>& materialToPut);
    void AddHullGrassComponents(engine::Entity* go);
    void AddHullComponentsMissile(engine::Entity* go, engine::vec3 force);

    // The rule of time for one frame of dragging: deflection capped at 1 and floored at 0.4, with
    // the physics step that goes with it.
    struct TimeRule {
        float timeScale;
        float fixedDeltaTime;
    };
    static TimeRule TimeRuleFor(float deflection);
    // Yaw the character turns to for a stick direction seen from a camera of yaw `cameraYaw`:
    // the stick's angle from +Z toward +X in [0, 360) plus the camera's, truncated to whole
    // degrees.
    static float TargetYaw(engine::vec2 direction, float cameraYaw);

private:
    // Shows skin `s` (skin 0 for an index without a model) and finds its animator and weapon
    // holders.
    engine::Entity* ShowSkin(int s);
    void GroundedEffect();
    // Every weapon model in the hands falls as a free body, detached from the hand.
    void DropWeapons();
    // `cutPlane` again from the shown skin: the hands switch weapon models (and so edges) after the
    // character's own start and whenever the selection changes.
    void RefreshCutPlane();
    // The body, collider and blast every falling piece of a cut gets.
    engine::Rigidbody* MakeDebris(engine::Entity& piece, bool blast);

    int feverRuns_ = 0;
    std::vector<engine::vec3> feverSavedRangeCut_;
    int sonicRuns_ = 0;
    float sonicSavedSpeed_ = 0;
    float sonicSavedRotationSpeed_ = 0;
};

}  // namespace game
