/*
 * Takes one level of the game scene from loading to its result. Start migrates old progress and
 * instantiates the level's template; the first drag on the stick has the UI start the game, and
 * Update then watches for beaten bosses and finished waves. The phase lives in lvlStart,
 * gameStart, gameWin and gameLose, which the coroutines set and Update reads, so where a coroutine
 * sets them relative to its waits matters. The progress store keeps a level index counted from 0,
 * while template names and channel statistics use that index plus one. The grants at the end pay
 * out or move on after a rewarded request.
 */
#include "game/core/GameManager.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/platform/Services.h"
#include "engine/ui/Joystick.h"
#include "game/core/AdPacing.h"
#include "game/effects/DestorySelf.h"
#include "game/effects/GameSounds.h"
#include "game/effects/SimpleRotation.h"
#include "game/enemies/EnnemyController.h"
#include "game/enemies/RobotController.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/rules/Economy.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(GameManager);

void GameManager::Fields(FieldVisitor& v) {
    v("quitting", quitting);
    v("adsManager", adsManager);
    v("uiManager", uiManager);
    v("currentLvl", currentLvl);
    v("currentPlayer", currentPlayer);
    v("hitParticleSword", hitParticleSword);
    v("confetiFx", confetiFx);
    v("vcamIG", vcamIG);
    v("vcamWin", vcamWin);
    v("gameStart", gameStart);
    v("gameWin", gameWin);
    v("gameLose", gameLose);
    v("lvlStart", lvlStart);
    v("emojiHappy", emojiHappy);
    v("emojiSad", emojiSad);
    v("moneyWinForEachKill", moneyWinForEachKill);
    v("rvForDoubleCoin", rvForDoubleCoin);
    v("rvForGetCoin", rvForGetCoin);
    v("rvForSkipLvl", rvForSkipLvl);
    v("rvForGetSkin", rvForGetSkin);
    v("rvBuySkin", rvBuySkin);
    v("rvFor10Percent", rvFor10Percent);
    v("moneyWinRVDoubleCoin", moneyWinRVDoubleCoin);
    v("moneyWinRVGetCoin", moneyWinRVGetCoin);
    v("lightningStrikeFx", lightningStrikeFx);
    v("explosionLight", explosionLight);
    v("bgm", bgm);
}

void GameManager::Awake() {
    // The hooks that GameBoot installs on the progress store reach the scene's manager through
    // this registry.
    GameDate::gm = this;
    if (PublisherSdk* p = Services::Publisher()) {
        // The callbacks hold a Ref instead of `this` and test it first, so an event that arrives
        // once the manager is gone does nothing.
        Ref<GameManager> self(this);
        loadedToken_ = p->SubscribeLoaded([self](bool ok, const std::string& err) {
            if (self) self->OnVeloraLoadedEvent(ok, err);
        });
        readyToken_ = p->SubscribeReady([self] {
            if (self) self->OnVeloraReadyEvent();
        });
    }
}

void GameManager::OnDestroy() {
    if (PublisherSdk* p = Services::Publisher()) {
        p->Unsubscribe(loadedToken_);
        p->Unsubscribe(readyToken_);
    }
}

void GameManager::OnVeloraLoadedEvent(bool, const std::string&) {}
void GameManager::OnVeloraReadyEvent() {}

void GameManager::Start() {
    GetWorld().time.targetFrameRate = 30;
    FollowKeptMusic();
    // Migration has to come before InitialiseGame, which picks the level template by the stored
    // index.
    UpdateDatabase();
    InitialiseGame();
}

// Works out a level index from the count `n` when the stored index is 0; any other index is
// returned untouched. For example n = 30 stays at 0, 51 to 99 all give 55, 120 gives 72, and 148
// or more gives 104.
int GameManager::MigratedLevelIndex(int storedIndex, int n) {
    if (storedIndex != 0) return storedIndex;
    if (n >= 148) return 104;
    if (n >= 51 && n <= 99) return 55;
    if (n >= 100 && n <= 147) return n - 48;
    return 0;
}

void GameManager::UpdateDatabase() {
    DateManager& dm = Progress();
    if (dm.Level() != 0) return;
    const int migrated = MigratedLevelIndex(0, dm.NbrGA());
    // A result of 0 means there is nothing to migrate, so nothing is written. Any other result
    // makes the stored index non-zero, which ends this method early from then on.
    if (migrated != 0) {
        dm.Level(migrated);
        dm.SaveProgress();
    }
}

std::shared_ptr<Template> GameManager::LoadLevelTemplate(int levelIndex) {
    const std::string path = "Levels/Level" + std::to_string(levelIndex + 1);
    auto tpl = Template::Load(path);
    // A template that loads but has no root counts as missing too. The fallback below is returned
    // unchecked, so callers must cope with null.
    if (tpl && tpl->Root()) return tpl;
    // A missing level must not leave the player in an empty scene.
    Log::Error("level template " + path + " cannot be loaded; playing Levels/Level1 instead");
    return Template::Load("Levels/Level1");
}

void GameManager::InitialiseGame() {
    World& world = GetWorld();
    if (AdPacing* ads = world.FindObjectOfType<AdPacing>()) {
        // The link is made in both directions, since the ads component outlines its calls through
        // `gm` and this manager reaches it through adsManager.
        adsManager = ads;
        ads->gm = this;
    }
    moneyWinRVDoubleCoin = 0;
    moneyWinRVGetCoin = 0;
    rvForDoubleCoin = rvForGetCoin = rvForSkipLvl = rvForGetSkin = false;
    DateManager& dm = Progress();
    moneyWinForEachKill = economy::CoinsPerKill(dm.NbrGA());
    lvlStart = false;
    auto tpl = LoadLevelTemplate(dm.Level());
    Entity* levelEntity = tpl ? world.Instantiate(tpl.get()) : nullptr;
    // Without a level entity, or without a LevelManager on its root, currentLvl is null; Update
    // and StartLvl test for that and skip the level's own rules.
    currentLvl = levelEntity ? levelEntity->GetComponent<LevelManager>() : nullptr;
    if (levelEntity && !currentLvl) Log::Error("level template " + tpl->path + " has no LevelManager on its root");
    gameLose = gameStart = gameWin = false;
    SwitchCamera(vcamIG.Get());
    // A level that brings no cut material leaves the player's own in place.
    if (currentLvl && currentLvl->colorMatCutInThisLvl && currentPlayer)
        currentPlayer->cutMaterial = currentLvl->colorMatCutInThisLvl;
    // Analytics first: on the first level StartGame reports the level's start at once, and an
    // event sent before initialisation would be lost.
    if (AnalyticsSdk* a = Services::Analytics()) a->Initialize();
    if (uiManager) {
        // Index 0 goes straight into play. The other levels show their UI first, and Update calls
        // StartGame once the stick is dragged.
        if (dm.Level() != 0)
            uiManager->InitialiseUI();
        else
            uiManager->StartGame();
    }
}

namespace {
// A boss the blade cut apart is destroyed, not merely dead: a reference that was set and no longer
// finds its boss counts as a dead boss, or a level won by a cut could never end.
template <class T>
bool IsDead(const Ref<T>& boss) {
    if (T* b = boss.Get()) return b->isDie;
    // A reference that was never set has an empty id and counts as alive, so a level with no boss
    // assigned is not won at once.
    return static_cast<bool>(boss.Id());
}
}  // namespace

void GameManager::Update() {
    PlayerController* player = currentPlayer.Get();
    // StartLvl sets lvlStart, which stops this check from asking again while the boss intro is
    // still running.
    if (!lvlStart && player && player->joystick && player->joystick->IsDragging() && uiManager)
        uiManager->StartGame();
    LevelManager* lvl = currentLvl.Get();
    if (lvl && player) {
        // WinBossLvl sets gameWin before its first wait, so the `!gameWin` test keeps later frames
        // from starting it a second time. A player who is already dead does not win.
        if (lvl->isBossLvl && IsDead(lvl->bossOfLvl) && !player->isDie && !gameWin) StartCoroutine(WinBossLvl());
        if (lvl->isBossLvlRobot && IsDead(lvl->robotBossOfLvl) && !player->isDie && !gameWin)
            StartCoroutine(WinBossLvl());
    }
    if (!gameStart || gameWin || gameLose) return;
    // A finished wave is not counted while isTransitionWave is set; otherwise one wave could be
    // counted on several frames.
    if (lvl && lvl->isWaveLevel && lvl->IsWaveFinish() && !lvl->isTransitionWave) {
        ++lvl->currentWave;
        // Finishing wave 1 makes the counter 2 and starts another wave; finishing wave 2 makes it
        // 3 and wins the level.
        if (lvl->currentWave > 2) {
            if (player) player->Win();
        } else {
            if (uiManager) uiManager->PlayWave();
            lvl->StartCoroutine(lvl->NextWave());
        }
    }
}

void GameManager::FaceWinCamera() {
    // The close-up is of the character's face: the win camera keeps its pitch and looks back
    // along the way the character faces, from in front of it, whatever way the level ended.
    VirtualCamera* cam = vcamWin.Get();
    PlayerController* player = currentPlayer.Get();
    if (!cam || !player) return;
    const vec3 facing = player->GetTransform().Forward();
    // Facing straight up or down leaves no flat direction to take a yaw from, so the camera stays
    // as it is. Written as a negation, the test also turns away NaN.
    if (!(facing.x * facing.x + facing.z * facing.z > 1e-8f)) return;
    Transform& t = cam->GetEntity()->transform;
    const float pitch = math::ToEuler(t.Rotation()).x;
    // Adding 180 turns the view back at the character: facing +Z is yaw 0 and gives 180, facing +X
    // is 90 and gives 270.
    const float yaw = std::atan2(facing.x, facing.z) * math::kRad2Deg + 180;
    t.SetRotation(math::Euler(pitch, yaw, 0));
}

// Both cameras drop to 0 before the chosen one is raised, because it is often one of those two.
// Passing null leaves both at 0.
void GameManager::SwitchCamera(VirtualCamera* vcamPrio) {
    if (vcamWin) vcamWin->SetPriority(0);
    if (vcamIG) vcamIG->SetPriority(0);
    if (vcamPrio) vcamPrio->SetPriority(20);
}

// GameBoot calls this when the selected skin or weapon changes; for a weapon it clears the drawing
// first.
void GameManager::UpdateSkinAndWeapon() {
    if (currentPlayer) currentPlayer->UpdatePlayerSkinWeapon();
    if (uiManager) uiManager->RefreshPlayerPreview();
}

void GameManager::FollowKeptMusic() {
    // The music outlives the game scene's reloads (a level won, lost or restarted), so it plays on
    // instead of starting again: this scene's copy goes, and the one already playing is ours.
    if (!bgm) return;
    // With no kept copy, bgm goes on pointing at this scene's own source, which is then the one to
    // start.
    if (Entity* kept = DontDestoryEntity::KeptCopy(*bgm->GetEntity()))
        if (auto* music = kept->GetComponent<AudioSource>()) bgm = music;
    // A source about to be destroyed must not be started.
    if (bgm->GetEntity()->PendingDestroy()) return;
    if (!bgm->IsPlaying()) bgm->Play();
}

void GameManager::OnApplicationPause(bool paused) {
    // A paused app may be killed without another word (a phone reclaiming memory): keep everything.
    if (paused) Progress().SaveProgress();
    // Coming back to the foreground also lifts a mute left on the music.
    if (!paused && bgm && bgm->mute) bgm->mute = false;
}

void GameManager::OnApplicationQuit() { quitting = true; }

void GameManager::ShowMoney(const std::string& text) {
    if (uiManager) uiManager->ShowMoneyLabels(text);
}

void GameManager::ClearWeaponDrawing() {
    if (uiManager) uiManager->ClearWeaponDrawing();
}

}  // namespace game

namespace game {

Routine GameManager::StartLvl() {
    DateManager& dm = Progress();
    if (AnalyticsSdk* a = Services::Analytics())
        a->ProgressionEvent(ProgressionStatus::Start, "lvl" + std::to_string(dm.NbrGA()));
    LevelEnterStat();
    // Set before the intros, while gameStart waits until after them: the level counts as started,
    // but Update does not look at waves yet.
    lvlStart = true;
    LevelManager* lvl = currentLvl.Get();
    // The boss intros run in real time: the thumb is not on the stick yet.
    if (lvl && lvl->isBossLvl) {
        lvl->ShowExchageCode();
        SwitchCamera(lvl->vcamBossBegin.Get());
        co_await WaitForSecondsRealtime(1.5f);
        // The boss is looked up again after each wait, as it may be gone by then. The whole intro
        // takes three waits of 1.5 seconds, 4.5 in all.
        if (lvl->bossOfLvl) lvl->bossOfLvl->SetTaunt(true);
        co_await WaitForSecondsRealtime(1.5f);
        if (lvl->bossOfLvl) lvl->bossOfLvl->SetTaunt(false);
        SwitchCamera(vcamIG.Get());
        co_await WaitForSecondsRealtime(1.5f);
    }
    // Looked up again because the level may have gone during the waits. A level with both boss
    // flags plays the two intros one after the other.
    lvl = currentLvl.Get();
    if (lvl && lvl->isBossLvlRobot) {
        lvl->ShowExchageCode();
        SwitchCamera(lvl->vcamBossBegin.Get());
        co_await WaitForSecondsRealtime(1.5f);
        if (lvl->robotBossOfLvl) lvl->robotBossOfLvl->SetTaunt(true);
        co_await WaitForSecondsRealtime(1.5f);
        if (lvl->robotBossOfLvl) lvl->robotBossOfLvl->SetTaunt(false);
        SwitchCamera(vcamIG.Get());
        co_await WaitForSecondsRealtime(1.5f);
    }
    lvl = currentLvl.Get();
    if (lvl && lvl->isWaveLevel && uiManager) uiManager->PlayWave();
    gameStart = true;
    co_await WaitForSecondsRealtime(1);
    // The index counts from 0: indices 0 to 2 are Level1 to Level3 and warn about bullets, 3 is
    // Level4 with its boss hint, and 12 is Level13 with the warning about hostages.
    const int index = dm.Level();
    if (GameUi* ui = uiManager.Get()) {
        if (index < 3)
            ui->ShowHint("注意躲避子弹");
        else if (index == 3)
            ui->ShowHint("击败大魔王");
        else if (index == 12)
            ui->ShowHint("注意躲开人质");
    }
}

Routine GameManager::WinBossLvl() {
    // Set ahead of the wait, this also makes Lose and HostageKilled return early, so the win
    // stands during the two seconds before the player's Win.
    gameWin = true;
    LevelManager* lvl = currentLvl.Get();
    if (!lvl || !lvl->canShowCode) {
        co_await WaitForSecondsRealtime(2);
        if (currentPlayer) currentPlayer->Win();
        co_return;
    }
    // When the level can show its code, the level itself takes over from here instead of the timed
    // win.
    lvl->AfterKillBoss();
}

// After index 187 the levels loop back to 56: 186 gives 187, and 187 gives 56.
int GameManager::NextLevelIndex(int index) { return index >= 187 ? 56 : index + 1; }

void GameManager::AdvanceProgress() {
    DateManager& dm = Progress();
    // The guard must stay alive to the end of the method so that every write below falls under the
    // one save.
    const auto save = dm.OneSave();  // the advance and this level's statistics, in one transaction
    dm.NbrGameInPallier(DateManager::AddCounted(dm.NbrGameInPallier(), 1));
    dm.Level(NextLevelIndex(dm.Level()));
    dm.NbrGA(DateManager::AddCounted(dm.NbrGA(), 1));
    // Counting from 0, the fourth advance brings the count to 4, which sets it back to 0 and
    // raises NbrPallier by 4.
    if (dm.NbrGameInPallier() > 3) {
        dm.NbrGameInPallier(0);
        dm.NbrPallier(DateManager::AddCounted(dm.NbrPallier(), 4));
    }
    dm.SaveProgress();
}

// Unlike Lose, this does not return when gameWin is already set, because WinBossLvl sets it before
// it asks the player to win.
Routine GameManager::Win() {
    DateManager& dm = Progress();
    if (AnalyticsSdk* a = Services::Analytics())
        a->ProgressionEvent(ProgressionStatus::Complete, "lvl" + std::to_string(dm.NbrGA()));
    // The event above and this statistic read the current counters, so both must run before
    // AdvanceProgress; afterwards they would name the next level.
    LevelSueccessStat();
    FaceWinCamera();
    SwitchCamera(vcamWin.Get());
    gameWin = true;
    if (uiManager) uiManager->ClearHints();
    if (vcamWin)
        if (auto* rotation = vcamWin->GetEntity()->GetComponent<SimpleRotation>()) rotation->SetEnabled(true);
    co_await WaitForEndOfFrame{};
    // The win screen's first step still sees the level just won.
    if (uiManager) uiManager->StartCoroutine(uiManager->WinUI());
    AdvanceProgress();
    winCompleted_ = true;
    if (currentPlayer) {
        // The confetti appears 10 units above the player and keeps its template's own rotation, or
        // none when the template has no root.
        if (const Template* confetti = confetiFx.Get()) {
            const Entity* proto = confetti->Root();
            GetWorld().Instantiate(confetti, currentPlayer->GetTransform().Position() + vec3(0, 10, 0),
                                   proto ? proto->transform.LocalRotation() : quat(1, 0, 0, 0));
        }
    }
}

Routine GameManager::Lose() {
    // The first result stands: a level already won or lost cannot be lost again, and no second
    // event is sent.
    if (gameWin || gameLose) co_return;
    LevelFailStat();
    if (AnalyticsSdk* a = Services::Analytics())
        a->ProgressionEvent(ProgressionStatus::Fail, "lvl" + std::to_string(Progress().NbrGA()));
    gameLose = true;
    // The camera stops following the player and stays where the level was lost.
    if (vcamIG) vcamIG->follow = nullptr;
    if (uiManager) uiManager->ClearHints();
    co_await WaitForEndOfFrame{};
    if (uiManager) uiManager->LoseUI();
}

// Ends the level like Lose, with the same guard and the same analytics event, but also tells the
// player and shows the hostage screen.
Routine GameManager::HostageKilled() {
    if (gameWin || gameLose) co_return;
    if (AnalyticsSdk* a = Services::Analytics())
        a->ProgressionEvent(ProgressionStatus::Fail, "lvl" + std::to_string(Progress().NbrGA()));
    gameLose = true;
    if (currentPlayer) currentPlayer->HostageKilled();
    if (vcamIG) vcamIG->follow = nullptr;
    if (uiManager) uiManager->ClearHints();
    co_await WaitForEndOfFrame{};
    if (uiManager) uiManager->ShowHostageKilled();
}

void GameManager::HostageSaved() {
    if (!gameLose && uiManager) uiManager->PlayHostageSaved();
}

// Moves the camera distance in a straight line over one second of unscaled time, so slowed game
// time does not stretch the zoom. From 10 to 6, a quarter of a second in gives 9.
Routine GameManager::ZoomCam(float distance) {
    VirtualCamera* cam = vcamIG.Get();
    if (!cam) co_return;
    const float from = cam->CameraDistance();
    const float duration = 1;
    float elapsed = 0;
    for (;;) {
        // The camera is fetched anew each frame, and the zoom ends quietly if it has gone.
        cam = vcamIG.Get();
        if (!cam) co_return;
        if (elapsed >= duration) {
            // The last step sets the exact distance, since elapsed seldom lands on the duration.
            cam->SetCameraDistance(distance);
            co_return;
        }
        cam->SetCameraDistance(from + (distance - from) * (elapsed / duration));
        elapsed += GetWorld().time.unscaledDeltaTime;
        co_await NextFrame{};
    }
}

void GameManager::LevelSueccessStat() {
    DateManager& dm = Progress();
    const int n = dm.Level() + 1;
    // LevelFinish holds the number of the last level counted. At index 4 with 4 stored, L_5 is
    // reported and 5 is stored; playing index 4 again finds 4 < 5 and is skipped.
    if (dm.Level() < dm.LevelFinish()) {
        Log::Info("重复完成关卡 不统计：" + std::to_string(n));
        return;
    }
    if (ChannelSdk* c = Services::Channel()) c->LevelFinished("L_" + std::to_string(n), "");
    Log::Info("完成关卡: L_" + std::to_string(n));
    dm.LevelFinish(n);
    // Raising the failure mark as well keeps a later loss on this level from being reported as a
    // failure.
    dm.LevelFail(n);
}

void GameManager::LevelFailStat() {
    DateManager& dm = Progress();
    const int n = dm.Level() + 1;
    // Only the first failure on a level is reported, and none once it has been won, since winning
    // raises this mark too. The mark moves even when there is no channel service.
    if (dm.Level() < dm.LevelFail()) {
        Log::Info("重复关卡失败 不统计：" + std::to_string(n));
        return;
    }
    if (ChannelSdk* c = Services::Channel()) c->LevelFailed("L_" + std::to_string(n), "");
    Log::Info("失败关卡: L_" + std::to_string(n));
    dm.LevelFail(n);
}

void GameManager::LevelEnterStat() {
    DateManager& dm = Progress();
    const int n = dm.Level() + 1;
    // Same rule for entering: a restart of a level already entered is logged but not reported.
    if (dm.Level() < dm.LevelEnter()) {
        Log::Info("重复进入关卡 不统计：" + std::to_string(n));
        return;
    }
    if (ChannelSdk* c = Services::Channel()) c->LevelStarted("L_" + std::to_string(n));
    Log::Info("进入关卡: L_" + std::to_string(n));
    dm.LevelEnter(n);
}

}  // namespace game

namespace game {

// ---- rewarded outcome grants

void GameManager::ClearRewardRequests() {
    rvForDoubleCoin = rvForGetCoin = rvForSkipLvl = rvForGetSkin = rvBuySkin = rvFor10Percent = false;
}

void GameManager::ClearRewardAmounts() {
    moneyWinRVDoubleCoin = moneyWinRVGetCoin = 0;
}

void GameManager::RVSkipLvlFinished() {
    // A skipped level moves the progress on exactly as a win does, without reporting it.
    AdvanceProgress();
    ClearRewardAmounts();
    ClearRewardRequests();
    // The new index is already saved at this point, and InitialiseGame chooses its template by
    // that index.
    GetWorld().LoadScene(1);
}

void GameManager::RVDoubleCoinFinished() {
    ClearRewardRequests();
    DateManager& dm = Progress();
    // The amount must be paid before ClearRewardAmounts sets it to 0. A repeated call then adds
    // nothing until a new amount is set.
    dm.Money(dm.Money() + moneyWinRVDoubleCoin);
    sounds::Play(sounds::kCoin);
    ClearRewardAmounts();
    if (uiManager) uiManager->NoThanksWin();
}

void GameManager::RVGetCoinFinished() {
    ClearRewardRequests();
    DateManager& dm = Progress();
    // Pays in the same order as the doubled coins, but no UI step follows.
    dm.Money(dm.Money() + moneyWinRVGetCoin);
    sounds::Play(sounds::kCoin);
    ClearRewardAmounts();
}

void GameManager::RVGetSkinFinished() {
    ClearRewardAmounts();
    ClearRewardRequests();
    if (uiManager) uiManager->PickUpSkin();
}

void GameManager::RVBuySkinFinished() {
    // Only the request flags are cleared here; the coin amounts are left alone.
    ClearRewardRequests();
    if (uiManager) uiManager->BuySkinSuccess();
}

void GameManager::RV10PercentFinished() {
    ClearRewardRequests();
    if (uiManager) uiManager->Get10PercentSkin();
}

}  // namespace game
