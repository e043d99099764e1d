#pragma once
// A sound source. The desktop build plays no sound yet; the game still drives these flags (the
// music is muted and unmuted by the game), so they are kept and dumped.

#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
    STILLCUT_COMPONENT(AudioSource)
public:
    std::string clip;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;
    float volume = 1;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }

private:
    bool playing_ = false;
};

}  // namespace engine
