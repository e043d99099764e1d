#include "engine/platform/desktop/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

SdlAudioBackend::~SdlAudioBackend() { Close(); }

bool SdlAudioBackend::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: SDL audio cannot start (") + SDL_GetError() + ")");
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: no audio device (") + Mix_GetError() + ")");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    owner_.assign(kChannels, 0);
    open_ = true;
    return true;
}

void SdlAudioBackend::Close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

Mix_Chunk* SdlAudioBackend::Load(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    if (failed_.contains(clip)) return nullptr;
    std::string bytes;
    if (std::string err = Resources::ReadFile(clip, ".ogg", kMediaFile, bytes); !err.empty()) {
        Log::Error("sound \"" + clip + "\": cannot read " + err);
        failed_.insert(clip);
        return nullptr;
    }
    // Decoded whole into the chunk: the bytes may go once it is made.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
        Log::Error("sound \"" + clip + "\": cannot decode " + Resources::FilePath(clip, ".ogg") + " (" +
                   Mix_GetError() + ")");
        failed_.insert(clip);
        return nullptr;
    }
    chunks_[clip] = chunk;
    return chunk;
}

int SdlAudioBackend::ChannelOf(int voice) const {
    if (voice <= 0) return -1;
    for (int c = 0; c < static_cast<int>(owner_.size()); ++c)
        if (owner_[static_cast<size_t>(c)] == voice) return c;
    return -1;
}

int SdlAudioBackend::Play(const std::string& clip, bool loop, float volume) {
    if (!open_) return 0;
    Mix_Chunk* chunk = Load(clip);
    if (!chunk) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(owner_.size())) return 0;  // every channel busy: skipped
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    const int voice = nextVoice_++;
    owner_[static_cast<size_t>(channel)] = voice;
    return voice;
}

void SdlAudioBackend::Stop(int voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    owner_[static_cast<size_t>(channel)] = 0;
}

void SdlAudioBackend::SetVolume(int voice, float volume) {
    const int channel = ChannelOf(voice);
    if (channel >= 0)
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool SdlAudioBackend::IsPlaying(int voice) const {
    const int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace engine
