#pragma once
// The player character: its outcome flags, its kill count and the joystick it reads.

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {
class Joystick;
class Animator;
}  // namespace engine

namespace game {

class GameManager;
class UIManager;

class PlayerController : public engine::Component {
    STILLCUT_COMPONENT(PlayerController)
public:
    engine::Ref<engine::Animator> playerAnimator;
    engine::Ref<GameManager> gm;
    engine::Ref<UIManager> uIManager;
    float speed = 1;
    float rotationSpeed = 50;
    engine::Ref<engine::Joystick> joystick;
    float inputX = 0;
    float inputY = 0;
    bool isMoving = false;
    bool isDie = false;
    bool isWin = false;
    engine::Asset<engine::Material> cutMaterial;
    int nbrKill = 0;
    bool feverMode = false;
    bool sonicMode = false;
    float cutCalculate = 1.5f;

    void Fields(engine::FieldVisitor& v) override;

    void Win();
    void Die();
    void HostageKilled();
    void UpdatePlayerSkinWeapon();
};

}  // namespace game
