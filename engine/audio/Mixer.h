#pragma once
// The game's sound mix: every playing voice (a decoded clip at a volume, once or looping) summed
// into one stereo stream of 16-bit samples. Voices are summed with headroom, then a limiter holds
// the sum under a ceiling below full scale: where shots, cuts and hits meet the music the mix
// gets quieter for a moment instead of clipping. A lone voice under the ceiling passes untouched
// but for the headroom gain.
//
// Play, Stop and SetVolume come from the game's thread, Mix from the audio device's; a mutex keeps
// them apart.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class Mixer {
public:
    // Interleaved stereo 16-bit samples at the mixer's rate.
    using Pcm = std::vector<std::int16_t>;

    static constexpr int kMaxVoices = 24;
    static constexpr float kHeadroom = 0.5f;       // each voice's share of full scale, at volume 1
    static constexpr float kCeiling = 0.9f;        // the limiter's ceiling, of full scale
    static constexpr float kReleaseSeconds = 0.25f;

    explicit Mixer(int sampleRate = 44100);

    // A voice id above 0, or 0 when every voice is busy (the sound is skipped) or `pcm` is empty.
    int Play(std::shared_ptr<const Pcm> pcm, bool loop, float volume);
    // Unknown or finished voices are ignored.
    void Stop(int voice);
    void SetVolume(int voice, float volume);
    bool IsPlaying(int voice) const;
    void StopAll();

    // Writes `frames` stereo frames (2 * frames samples) of the mix to `out`.
    void Mix(std::int16_t* out, std::size_t frames);

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const Pcm> pcm;
        std::size_t position = 0;  // next sample (interleaved index)
        bool loop = false;
        float volume = 1;
    };
    Voice* Find(int voice);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<float> sum_;
    int nextId_ = 1;
    float gain_ = 1;  // the limiter's current gain
    float release_;   // gain regained per frame
};

}  // namespace engine
