#pragma once
// The desktop's sound: SDL2's audio device fed by the game's mixer (engine/audio/Mixer: headroom
// and a limiter, so the mix never clips); SDL2_mixer decodes the clips, once each, kept by file. Without an audio device (a server without sound, a
// test run) Open fails with a warning and the game runs silent. SDL_AUDIODRIVER=disk writes the
// mixed sound to SDL_DISKAUDIOFILE instead, which is how tests listen.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool Open();
    void Close();

    int Play(const std::string& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;

private:
    static constexpr int kRate = 44100;
    std::shared_ptr<const Mixer::Pcm> Load(const std::string& clip);

    bool open_ = false;
    Mixer mixer_{kRate};
    std::map<std::string, std::shared_ptr<const Mixer::Pcm>> clips_;
    std::set<std::string> failed_;
};

}  // namespace engine
