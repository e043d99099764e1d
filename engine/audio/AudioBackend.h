#pragma once
// Where sound is made. The engine keeps one backend for the process: the desktop host installs
// SDL2_mixer's while its window is open; headless runs have none, so sources keep their state
// (what the dump shows) and nothing is heard.

#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a clip (a resource path: assets/<clip>.ogg) at a volume of 0..1, looping or once.
    // A voice id above 0, or 0 when it cannot play (the reason is logged once per clip).
    virtual int Play(const std::string& clip, bool loop, float volume) = 0;
    // Unknown or finished voices are ignored.
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;

    static AudioBackend* Current();
    // Installs `backend` (nullptr: none); the caller keeps ownership and uninstalls it before
    // destroying it.
    static void Install(AudioBackend* backend);
};

}  // namespace engine
