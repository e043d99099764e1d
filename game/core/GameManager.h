#pragma once
// The game manager owns one play of one level: it loads the level template of the current level
// index, wires it to the player, the cameras and the UI, starts the level on the first joystick
// drag and polls every frame for a dead boss and a cleared wave.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/stage/GameState.h"

namespace engine {
class VirtualCamera;
class AudioSource;
}  // namespace engine

namespace game {

class AdPacing;

// The state the actors read (`quitting`, `uiManager`, `currentLvl`, `currentPlayer`, `gameStart`,
// `gameWin`, `gameLose`, the shared effect templates) is declared by GameState; Fields still lists
// every field in the order templates and dumps know.
class GameManager : public GameState {
    STILLCUT_COMPONENT(GameManager)
public:
    engine::Ref<AdPacing> adsManager;
    engine::Asset<engine::Template> confetiFx;
    engine::Ref<engine::VirtualCamera> vcamIG;
    engine::Ref<engine::VirtualCamera> vcamWin;
    bool lvlStart = false;
    float moneyWinForEachKill = 0;
    bool rvForDoubleCoin = false;
    bool rvForGetCoin = false;
    bool rvForSkipLvl = false;
    bool rvForGetSkin = false;
    bool rvBuySkin = false;
    bool rvFor10Percent = false;
    float moneyWinRVDoubleCoin = 0;
    float moneyWinRVGetCoin = 0;
    engine::Ref<engine::AudioSource> bgm;

    void Fields(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    void InitialiseGame();
    void SwitchCamera(engine::VirtualCamera* vcamPrio);
    // Turns the win camera to frame the character from the front (its pitch kept).
    void FaceWinCamera();
    void UpdateSkinAndWeapon() override;
    void UpdateDatabase();

    // The level-start sequence: analytics, statistics, boss intro, `gameStart`, hint.
    engine::Routine StartLvl();
    // The boss-win sequence: the win comes 2 s later, or through the exchange-code area.
    engine::Routine WinBossLvl();
    engine::Routine Win() override;
    engine::Routine Lose() override;
    engine::Routine HostageKilled() override;
    void HostageSaved() override;
    engine::Routine ZoomCam(float distance) override;
    void LevelEnterStat();
    void LevelSueccessStat();
    void LevelFailStat();
    // Level index after a won or skipped level: one more, wrapping from 187 to 56.
    static int NextLevelIndex(int index);
    // The progress a won or skipped level moves on: the next level index, one more game played,
    // and every fourth game the group of levels moves on by four.
    static void AdvanceProgress();
    // The win has run to its end: the progress moved on and the win screen is up.
    bool WinCompleted() const { return winCompleted_; }

    // Rewards granted after a rewarded video watched to the end. Each clears every pending
    // flag, so one video grants at most one reward.
    void RVSkipLvlFinished();
    void RVDoubleCoinFinished();
    void RVGetCoinFinished();
    void RVGetSkinFinished();
    void RVBuySkinFinished();
    void RV10PercentFinished();

    void OnVeloraLoadedEvent(bool confgSuccess, const std::string& error);
    void OnVeloraReadyEvent();

    // Hooks the progress store calls: the coin labels, and the weapon panel's drawing canvas.
    void ShowMoney(const std::string& text);
    void ClearWeaponDrawing();

    // "Levels/Level" + (index + 1); a template that cannot be loaded falls back to level 1.
    static std::shared_ptr<engine::Template> LoadLevelTemplate(int levelIndex);
    static int MigratedLevelIndex(int storedIndex, int nbrGa);

private:
    // Points `bgm` at the music kept over scene reloads and starts it once.
    void FollowKeptMusic();
    void ClearRewardRequests();
    void ClearRewardAmounts();
    int loadedToken_ = 0;
    int readyToken_ = 0;
    bool winCompleted_ = false;
};

}  // namespace game
