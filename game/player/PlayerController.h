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

namespace engine {
class Animator;
class Camera;
class Joystick;
class ParticleSystem;
}  // namespace engine

namespace game {

class GameManager;
class SwordMesh;
class UIManager;

class PlayerController : public engine::Component {
    STILLCUT_COMPONENT(PlayerController)
public:
    engine::Ref<engine::Animator> playerAnimator;
    engine::Ref<GameManager> gm;
    engine::Ref<UIManager> uIManager;
    float speed = 1;
    float rotationSpeed = 50;
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::Joystick> joystick;
    float inputX = 0;
    float inputY = 0;
    bool isMoving = false;
    bool isDie = false;
    bool isWin = false;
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
};

}  // namespace game
