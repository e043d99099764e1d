#include "engine/platform/desktop/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
// SDL_mixer's own channels add voices with a hard clip; the game's mixer does the sum (with its
// headroom and limiter) and hands SDL_mixer the finished stream through the music hook, the one
// place SDL_mixer takes a whole stream from outside.
void MixHook(void* mixer, Uint8* stream, int bytes) {
    static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 4);
}
}  // namespace

SdlAudioBackend::~SdlAudioBackend() { Close(); }

bool SdlAudioBackend::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: SDL audio cannot start (") + SDL_GetError() + ")");
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // Exactly 16-bit stereo at the mixer's rate: SDL converts for the device if it must.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        Log::Warning(std::string("no sound: no audio device (") + Mix_GetError() + ")");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(0);
    Mix_HookMusic(&MixHook, &mixer_);
    open_ = true;
    return true;
}

void SdlAudioBackend::Close() {
    if (!open_) return;
    Mix_HookMusic(nullptr, nullptr);
    mixer_.StopAll();
    clips_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

std::shared_ptr<const Mixer::Pcm> SdlAudioBackend::Load(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    if (failed_.contains(clip)) return nullptr;
    std::string bytes;
    if (std::string err = Resources::ReadFile(clip, ".ogg", kMediaFile, bytes); !err.empty()) {
        Log::Error("sound \"" + clip + "\": cannot read " + err);
        failed_.insert(clip);
        return nullptr;
    }
    // Decoded whole into the chunk, to the device's format (16-bit stereo at the mixer's rate): the
    // bytes may go once it is made.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
        Log::Error("sound \"" + clip + "\": cannot decode " + Resources::FilePath(clip, ".ogg") + " (" +
                   Mix_GetError() + ")");
        failed_.insert(clip);
        return nullptr;
    }
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    auto pcm = std::make_shared<const Mixer::Pcm>(samples, samples + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    clips_[clip] = pcm;
    return pcm;
}

int SdlAudioBackend::Play(const std::string& clip, bool loop, float volume) {
    if (!open_) return 0;
    std::shared_ptr<const Mixer::Pcm> pcm = Load(clip);
    return pcm ? mixer_.Play(std::move(pcm), loop, volume) : 0;  // 0: every voice busy, skipped
}

void SdlAudioBackend::Stop(int voice) { mixer_.Stop(voice); }

void SdlAudioBackend::SetVolume(int voice, float volume) { mixer_.SetVolume(voice, volume); }

bool SdlAudioBackend::IsPlaying(int voice) const { return mixer_.IsPlaying(voice); }

}  // namespace engine
