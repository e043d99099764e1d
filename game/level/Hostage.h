#pragma once
// A character that must survive the level. A hostage may be threatened by one enemy (its captor
// targets it instead of the player); killing the captor saves it, with a happy emoji and a
// banner. Touched by the player's blade, hit by an enemy's body or a projectile, or cut apart, it
// dies and the level is lost through the hostage-killed sequence. It faces the player or its
// captor, shows a sad emoji when the player first comes near, and may talk in speech bubbles.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

class EnnemyController;
class GameState;
class Jail;

class Hostage : public engine::Component {
    STILLCUT_COMPONENT(Hostage)
public:
    engine::Ref<EnnemyController> enemyThreaten;
    engine::Ref<Jail> jail;
    engine::Ref<GameState> gm;
    engine::Ref<engine::Animator> anim;
    float speedRotation = 0;
    bool isDie = false;
    bool lookPlayer = false;
    bool isSave = false;
    engine::Ref<engine::Entity> target;
    bool spawnFirstEmoji = false;
    engine::Ref<engine::Text> txt_talk;
    engine::Ref<engine::Entity> talkObj;
    std::vector<std::string> listTalk;
    engine::Ref<engine::Entity> safeObj;
    bool canTalk = false;
    float talkSwitchTime = 1;
    float talkCurTime = 0;

    // Within this distance of the player the first sad emoji shows; emojis float this high.
    static constexpr float kEmojiRange = 40;
    static constexpr float kEmojiHeight = 4;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Saved: the banner (unless the level is lost), the happy emoji and dance; contacts can no
    // longer kill it.
    void Save();
    // Collapses as a ragdoll and loses the level; a saved hostage can no longer die this way.
    void DieNotWithSlice();
    // A new speech-bubble phrase, drawn from listTalk.
    void NewTalk();

private:
    bool threatByEnemy_ = false;
    // The kill has been reported to the game manager: a hostage dies once.
    bool killReported_ = false;
    // Whether a removal now is part of play (not a scene teardown or the application quitting).
    bool InPlay() const;
    void ReportKilled();
    void SpawnEmoji(bool happy);
};

}  // namespace game
