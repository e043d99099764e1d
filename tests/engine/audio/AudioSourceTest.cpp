// AudioSource against a recording backend: what the game sets (play, stop, mute, volume, the
// game-wide switch) reaches what is heard, and without a backend the state is kept all the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "tests/engine/audio/RecordingBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace engine {
namespace {

using test::RecordingBackend;
using test::Voice;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { AudioBackend::Install(&backend); }
    // The order matters: the world goes first, so its sources are destroyed while the backend is
    // still installed. The sound switch is static and would carry over into the next test if it
    // were not set back.
    void TearDown() override {
        world.reset();
        AudioBackend::Install(nullptr);
        AudioSource::SetSoundOn(true);
    }
    AudioSource* Source(const std::string& clip, bool loop, bool playOnAwake = true) {
        Entity* e = world->CreateEntity("Source");
        // The entity is inactive while the fields are set, so that play on awake happens at
        // SetActive(true) and sees the right clip and loop flag.
        e->SetActive(false);
        auto* s = e->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        s->playOnAwake = playOnAwake;
        e->SetActive(true);
        return s;
    }
    // The voices are ordered by id, so the last one is the most recently started. At least one
    // voice must exist.
    const Voice& Last() const { return backend.voices.rbegin()->second; }

    // Declared before the world so that it is destroyed after it.
    RecordingBackend backend;
    std::unique_ptr<World> world = std::make_unique<World>();
};

TEST_F(AudioSourceTest, MusicLoopsAndMuteSilencesItWithoutLosingItsPlace) {
    AudioSource* music = Source("Audio/Bgm", true);
    ASSERT_EQ(backend.voices.size(), 1u) << "played on awake";
    EXPECT_EQ(Last().clip, "Audio/Bgm");
    EXPECT_TRUE(Last().loop);
    EXPECT_FLOAT_EQ(Last().volume, 1);

    music->mute = true;
    // Changes to mute and volume reach the voice when the next frame runs, not when the field is
    // set.
    world->Frame(1 / 30.0f);
    EXPECT_FLOAT_EQ(Last().volume, 0);
    EXPECT_TRUE(Last().playing) << "a muted source keeps its place in the music";
    EXPECT_TRUE(music->IsPlaying());
    music->mute = false;
    music->volume = 0.5f;
    world->Frame(1 / 30.0f);
    EXPECT_FLOAT_EQ(Last().volume, 0.5f);
    EXPECT_EQ(backend.voices.size(), 1u) << "unmuting resumes, it does not start again";

    // The game-wide switch quiets every source and skips one-shots.
    AudioSource::SetSoundOn(false);
    world->Frame(1 / 30.0f);
    EXPECT_FLOAT_EQ(Last().volume, 0);
    AudioSource::PlayClipAtPoint("Audio/Cut");
    // The count is unchanged: with sound off a one-shot starts no voice, not even a silent one.
    EXPECT_EQ(backend.voices.size(), 1u);
    AudioSource::SetSoundOn(true);
    AudioSource::PlayClipAtPoint("Audio/Cut", 3);
    EXPECT_EQ(Last().clip, "Audio/Cut");
    EXPECT_FLOAT_EQ(Last().volume, 1) << "volumes are kept within 0..1";

    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    // The music was started first, so it is the first voice; the last one is the one-shot by now.
    EXPECT_FALSE(backend.voices.begin()->second.playing);
}

TEST_F(AudioSourceTest, AClipPlayedOnceEndsAndADestroyedSourceFallsSilent) {
    AudioSource* once = Source("Audio/Win", false);
    ASSERT_TRUE(once->IsPlaying());
    // The recording backend has no clock, so the test marks the end of the clip itself. The source
    // notices it in the next frame.
    backend.voices.rbegin()->second.playing = false;  // the clip reached its end
    world->Frame(1 / 30.0f);
    EXPECT_FALSE(once->IsPlaying());

    AudioSource* music = Source("Audio/Bgm", true);
    // The id is kept because the source must not be used after it is destroyed, while the record
    // of its voice remains.
    const int voice = backend.voices.rbegin()->first;
    world->DestroyImmediate(music->GetEntity());
    EXPECT_FALSE(backend.voices[voice].playing);
}

TEST_F(AudioSourceTest, WithoutABackendTheStateIsKeptAndNothingPlays) {
    // Undoes the installation made in SetUp, before a source exists.
    AudioBackend::Install(nullptr);
    AudioSource* music = Source("Audio/Bgm", true);
    EXPECT_TRUE(music->IsPlaying());
    music->mute = true;
    world->Frame(1 / 30.0f);
    // With no backend to ask, the source must not take the missing voice for a clip that has
    // ended.
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->EffectiveVolume(), 0);
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    AudioSource* idle = Source("Audio/Win", false, false);
    EXPECT_FALSE(idle->IsPlaying()) << "no play on awake";
    // The backend object still exists but was not installed, so it must have recorded nothing.
    EXPECT_TRUE(backend.voices.empty());
}

}  // namespace
}  // namespace engine
