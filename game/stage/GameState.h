#pragma once
// What the actors read of the play of a level and ask of it: whether it has started and how it
// ended, the player and the level in play, the canvas, the shared effect templates, and the
// outcome sequences. The game manager (game/core) is one and adds the loading, the cameras, the
// rewards and the progress; the actors hold it through this, so they never include the scene.
// A `Ref<GameState>` field reads, in a template or a loader's error line, as the game manager it
// points to: its type name is the game manager's own.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace game {

class GameUi;
class LevelManager;
class PlayerController;

class GameState : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "GameManager";

    // The program is quitting: ends are teardown, not play (Teardown.h).
    bool quitting = false;
    engine::Ref<GameUi> uiManager;
    engine::Ref<LevelManager> currentLvl;
    engine::Ref<PlayerController> currentPlayer;
    engine::Asset<engine::Template> hitParticleSword;
    // The level runs from the first drag (`gameStart`) until it is won or lost.
    bool gameStart = false;
    bool gameWin = false;
    bool gameLose = false;
    std::vector<engine::Asset<engine::Template>> emojiHappy;
    std::vector<engine::Asset<engine::Template>> emojiSad;
    engine::Asset<engine::Template> lightningStrikeFx;
    engine::Asset<engine::Template> explosionLight;

    // Re-equips the player and the preview with the chosen skin and weapon.
    virtual void UpdateSkinAndWeapon() = 0;
    // Moves the in-game camera's distance to `distance` over 1 s of real time.
    virtual engine::Routine ZoomCam(float distance) = 0;
    // The outcome sequences.
    virtual engine::Routine Win() = 0;
    virtual engine::Routine Lose() = 0;
    virtual engine::Routine HostageKilled() = 0;
    virtual void HostageSaved() = 0;
};

}  // namespace game
