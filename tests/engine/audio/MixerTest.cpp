// The game's sound mix: where shots, cuts, hits and explosions meet the music the sum never
// reaches full scale (no clipped sample), a lone voice passes untouched but for the headroom, and
// the limiter lets the level come back once the burst is over.

#include "engine/audio/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace engine {
namespace {

constexpr int kRate = 44100;
using PcmPtr = std::shared_ptr<const Mixer::Pcm>;

// A stereo clip from a sample function of the frame.
template <class F>
PcmPtr Clip(int frames, F sample) {
    auto pcm = std::make_shared<Mixer::Pcm>();
    for (int f = 0; f < frames; ++f) {
        const double v = std::clamp(sample(f), -1.0, 1.0) * 32767.0;
        pcm->push_back(static_cast<std::int16_t>(std::lround(v)));
        pcm->push_back(static_cast<std::int16_t>(std::lround(-v)));
    }
    return pcm;
}

// Loud, full-scale material: a music loop and four kinds of effect.
struct Sounds {
    PcmPtr music = Clip(kRate, [](int f) { return 0.98 * std::sin(2 * M_PI * 220 * f / kRate); });
    PcmPtr shot = Clip(kRate / 5, [](int f) { return (f / 7) % 2 ? 1.0 : -1.0; });
    PcmPtr cut = Clip(kRate / 3, [](int f) { return std::sin(2 * M_PI * 900 * f / kRate) * std::exp(-f / 6000.0); });
    PcmPtr hit = Clip(kRate / 4, [](int f) {
        std::uint32_t x = static_cast<std::uint32_t>(f) * 2654435761u;
        return ((x >> 16) & 1) ? 1.0 : -1.0;
    });
    PcmPtr boom = Clip(kRate / 2, [](int f) { return std::sin(2 * M_PI * 60 * f / kRate) > 0 ? 1.0 : -1.0; });
};

bool Clipped(std::int16_t s) { return s >= 32767 || s <= -32767; }

// The game's own clips, decoded the way the desktop backend decodes them; empty when there is no
// way to decode here.
PcmPtr GameClip(const std::string& name) {
    Mix_Chunk* chunk = Mix_LoadWAV((std::string(STILLCUT_ASSETS_DIR) + "/Audio/" + name + ".ogg").c_str());
    if (!chunk) return nullptr;
    const auto* s = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    auto pcm = std::make_shared<const Mixer::Pcm>(s, s + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return pcm;
}

TEST(Mixer, ABusyMomentNeverClipsAndTheMusicComesBackWhole) {
    Sounds s;
    Mixer mixer(kRate);
    ASSERT_GT(mixer.Play(s.music, true, 1.0f), 0);
    const int block = 1024, blocks = 3 * kRate / block;
    std::vector<std::int16_t> out(static_cast<size_t>(2 * block * blocks));
    const PcmPtr effects[] = {s.shot, s.cut, s.hit, s.boom};
    for (int b = 0; b < blocks; ++b) {
        // From 0.5 s to 1.5 s, effects start every block, several at once, all at full volume.
        if (b * block > kRate / 2 && b * block < 3 * kRate / 2)
            for (int k = 0; k < 3; ++k) mixer.Play(effects[(b + k) % 4], false, 1.0f);
        mixer.Mix(out.data() + 2 * b * block, block);
    }
    int clipped = 0;
    float busyPeak = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        clipped += Clipped(out[i]);
        if (i / 2 > static_cast<size_t>(kRate / 2) && i / 2 < static_cast<size_t>(3 * kRate / 2))
            busyPeak = std::max(busyPeak, std::fabs(out[i] / 32767.0f));
    }
    EXPECT_EQ(clipped, 0) << "samples at full scale";
    EXPECT_GT(busyPeak, 0.8f) << "the burst is heard loud, held under the ceiling";
    // Before the burst and once it has long ended: the music alone, at the headroom gain.
    for (int f : {1000, kRate / 3, 2 * kRate + kRate / 2, 3 * kRate - block - 5}) {
        SCOPED_TRACE(f);
        const int position = f % kRate;
        const double expected = (*s.music)[static_cast<size_t>(2 * position)] * Mixer::kHeadroom;
        EXPECT_NEAR(out[static_cast<size_t>(2 * f)], expected, 2.0);
    }
}

TEST(Mixer, VoicesEndStopAndAreSkippedWhenAllAreBusy) {
    Sounds s;
    Mixer mixer(kRate);
    const int once = mixer.Play(s.shot, false, 0.5f);
    const int looped = mixer.Play(s.music, true, 1.0f);
    ASSERT_GT(once, 0);
    std::vector<std::int16_t> out(2 * 1024);
    for (int i = 0; i * 1024 < kRate / 5 + 1024; ++i) mixer.Mix(out.data(), 1024);
    EXPECT_FALSE(mixer.IsPlaying(once)) << "a clip played once ends";
    EXPECT_TRUE(mixer.IsPlaying(looped));
    mixer.Stop(looped);
    EXPECT_FALSE(mixer.IsPlaying(looped));
    mixer.Mix(out.data(), 1024);
    for (std::int16_t v : out) ASSERT_EQ(v, 0) << "nothing playing: silence";
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_GT(mixer.Play(s.music, true, 1.0f), 0);
    EXPECT_EQ(mixer.Play(s.shot, false, 1.0f), 0) << "every voice busy: the sound is skipped";
    EXPECT_EQ(mixer.Play(std::make_shared<const Mixer::Pcm>(), false, 1.0f), 0);
}

TEST(Mixer, TheGamesOwnClipsMeetingTheMusicNeverClip) {
    // SDL's silent driver: decoding needs an opened mixer, not a sound card.
    const char* before = std::getenv("SDL_AUDIODRIVER");
    struct AudioClose {
        std::string driver;
        bool hadDriver = false;
        bool open = false;
        ~AudioClose() {
            if (open) Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            if (hadDriver) setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
            else unsetenv("SDL_AUDIODRIVER");
        }
    } close{before ? before : "", before != nullptr};
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << SDL_GetError();
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) GTEST_SKIP() << Mix_GetError();
    close.open = true;
    const PcmPtr music = GameClip("Bgm");
    const PcmPtr effects[] = {GameClip("Shot"), GameClip("Cut"), GameClip("Hit"), GameClip("Explosion")};
    ASSERT_TRUE(music);
    for (const PcmPtr& e : effects) ASSERT_TRUE(e);
    Mixer mixer(kRate);
    mixer.Play(music, true, 1.0f);
    const int block = 512;
    std::vector<std::int16_t> out(2 * block);
    int clipped = 0;
    for (int b = 0; b * block < 4 * kRate; ++b) {
        // A fight: a shot, a cut, a hit or an explosion every few blocks, overlapping.
        if (b % 3 == 0) mixer.Play(effects[(b / 3) % 4], false, 1.0f);
        if (b % 7 == 0) mixer.Play(effects[(b / 7 + 2) % 4], false, 1.0f);
        mixer.Mix(out.data(), block);
        for (std::int16_t v : out) clipped += Clipped(v);
    }
    EXPECT_EQ(clipped, 0);
}

}  // namespace
}  // namespace engine
