// Sound on the real game scene, heard by a recording backend: the music loops and comes back
// unmuted on resume, a cut and a button make their sounds, and the sound switch silences the
// game and is kept in the preference store.

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "game/effects/GameSounds.h"
#include "game/ui/SoundToggle.h"
#include "tests/engine/audio/RecordingBackend.h"
#include "tests/game/HudFixture.h"

namespace game::test {
namespace {

using namespace engine;

class GameSoundTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        AudioBackend::Install(&backend);
    }
    void TearDown() override {
        world.reset();
        AudioBackend::Install(nullptr);
        AudioSource::SetSoundOn(true);
        PreferenceStore::Main().DeleteKey(SoundToggle::kPrefKey);
        HudFixture::TearDown();
    }
    void LoadGame(int level) {
        Progress(level, level + 1);
        world->SetSceneList({"Scenes/Startup", "Scenes/Game"});
        ASSERT_TRUE(world->LoadSceneNow(1));
        Frames(1);
        gm = GameDate::gm.Get();
        ASSERT_TRUE(gm);
        ui = UIManager::Of(gm);
    }
    int Count(const std::string& clip) const {
        return static_cast<int>(std::count_if(backend.voices.begin(), backend.voices.end(),
                                              [&](const auto& v) { return v.second.clip == clip; }));
    }
    const engine::test::Voice* Music() const {
        for (const auto& [id, v] : backend.voices)
            if (v.clip == "Audio/Bgm" && v.playing) return &v;
        return nullptr;
    }

    engine::test::RecordingBackend backend;
};

TEST_F(GameSoundTest, MusicLoopsAndIsUnmutedWhenTheGameResumes) {
    LoadGame(0);
    const auto* music = Music();
    ASSERT_TRUE(music) << "the game manager's music starts with the scene";
    EXPECT_TRUE(music->loop);
    gm->bgm->mute = true;
    Frames(1);
    EXPECT_FLOAT_EQ(Music()->volume, 0);
    world->SetPaused(true);
    Frames(1);
    world->SetPaused(false);
    Frames(1);
    EXPECT_FALSE(gm->bgm->mute);
    EXPECT_GT(Music()->volume, 0) << "heard again after the resume";
}

// The game scene is loaded again for every level (won, lost, restarted, skipped): the music
// lives on through it, one voice playing on, not started again, and each new game manager's
// `bgm` is that kept music, so the resume still unmutes what is heard.
TEST_F(GameSoundTest, MusicPlaysOnThroughReloadsOfTheGameScene) {
    LoadGame(0);
    const Ref<AudioSource> music = gm->bgm;
    ASSERT_TRUE(music);
    for (int reload = 1; reload <= 3; ++reload) {
        SCOPED_TRACE("reload " + std::to_string(reload));
        world->LoadScene(1);
        Frames(2);
        gm = GameDate::gm.Get();
        ASSERT_TRUE(gm);
        ASSERT_TRUE(music) << "the music is not unloaded with the scene";
        EXPECT_EQ(gm->bgm.Get(), music.Get()) << "the new game manager plays the kept music";
        EXPECT_EQ(Count("Audio/Bgm"), 1) << "never started a second time";
        ASSERT_TRUE(Music());
        int kept = 0;
        for (const auto& root : world->PersistentScene().Roots()) kept += root->Name() == "Music";
        EXPECT_EQ(kept, 1) << "the scene's fresh copies do not pile up";
    }
    gm->bgm->mute = true;
    Frames(1);
    EXPECT_FLOAT_EQ(Music()->volume, 0);
    world->SetPaused(true);
    Frames(1);
    world->SetPaused(false);
    Frames(1);
    EXPECT_GT(Music()->volume, 0) << "unmuted on resume after the reloads too";
}

TEST_F(GameSoundTest, WalkingThroughTheFirstCratesSoundsTheCut) {
    LoadGame(0);
    Input::SetJoystickOverride(vec2(0, 1));  // straight ahead: the first crates lie on the way
    Frames(90);
    Input::SetJoystickOverride(std::nullopt);
    EXPECT_GE(Count(sounds::kCut), 1);
}

TEST_F(GameSoundTest, TheSoundSwitchSilencesTheGameAndIsKept) {
    LoadGame(3);
    // In the settings panel, in a row of its own.
    Entity* toggle = ui->panelSet->Find("Box/SoundRow/SoundToggle");
    ASSERT_TRUE(toggle);
    Button* button = toggle->GetComponent<Button>();
    const int taps = Count(sounds::kButton);
    button->Press();
    EXPECT_EQ(Count(sounds::kButton), taps + 1) << "the tap itself is heard, while the sound was on";
    EXPECT_FALSE(AudioSource::SoundOn());
    EXPECT_EQ(PreferenceStore::Main().GetInt(SoundToggle::kPrefKey, 1), 0);
    Frames(1);
    EXPECT_FLOAT_EQ(Music()->volume, 0);
    button->Press();
    EXPECT_EQ(Count(sounds::kButton), taps + 1) << "no tap sound while the sound is off";
    EXPECT_TRUE(AudioSource::SoundOn());
    EXPECT_EQ(PreferenceStore::Main().GetInt(SoundToggle::kPrefKey, 0), 1);
    EXPECT_TRUE(SoundToggle::LoadSetting());
}

}  // namespace
}  // namespace game::test
