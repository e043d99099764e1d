#pragma once
// The desktop's sound: SDL2's audio device mixed by SDL2_mixer. Clips are decoded once and kept
// by file; each voice is a mixer channel. Without an audio device (a server without sound, a
// test run) Open fails with a warning and the game runs silent. SDL_AUDIODRIVER=disk writes the
// mixed sound to SDL_DISKAUDIOFILE instead, which is how tests listen.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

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
    static constexpr int kChannels = 24;
    Mix_Chunk* Load(const std::string& clip);
    int ChannelOf(int voice) const;

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> failed_;
    std::vector<int> owner_;  // voice playing on each channel, 0 for none
    int nextVoice_ = 1;
};

}  // namespace engine
