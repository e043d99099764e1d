#include "engine/audio/AudioSource.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(AudioSource);

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clip);
    v("mute", mute);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("volume", volume);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

}  // namespace engine
