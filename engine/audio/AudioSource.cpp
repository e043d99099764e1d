/*
 * Keeps a source's play state apart from the backend voice that makes it heard. Play sets both,
 * LateUpdate polls the voice to catch a finished clip and pass on volume changes, and Stop and
 * OnDisable give the voice up. A voice id of 0 means there is none.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioBackend.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(AudioSource);

namespace {
bool gSoundOn = true;
}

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

float AudioSource::EffectiveVolume() const {
    // The test is written as !(volume > 0) so that a NaN volume also gives 0. A volume of 1.5
    // passes and is cut to 1 below.
    if (mute || !gSoundOn || !(volume > 0)) return 0;
    return std::min(volume, 1.0f);
}

void AudioSource::Play() {
    AudioBackend* backend = AudioBackend::Current();
    if (backend && voice_) backend->Stop(voice_);
    // The old voice is stopped and forgotten first, so a source holds at most one voice.
    voice_ = 0;
    playing_ = true;
    if (backend && !clip.empty()) voice_ = backend->Play(clip, loop, EffectiveVolume());
}

void AudioSource::Stop() {
    playing_ = false;
    if (AudioBackend* backend = AudioBackend::Current(); backend && voice_) backend->Stop(voice_);
    voice_ = 0;
}

void AudioSource::LateUpdate() {
    AudioBackend* backend = AudioBackend::Current();
    // With no voice nothing can end, so playing_ stays as it is until Stop.
    if (!backend || !voice_) return;
    if (!backend->IsPlaying(voice_)) {
        voice_ = 0;
        if (!loop) playing_ = false;
        return;
    }
    backend->SetVolume(voice_, EffectiveVolume());
}

void AudioSource::OnDisable() {
    // The voice goes with the source; the flag stays, as the game set it.
    if (AudioBackend* backend = AudioBackend::Current(); backend && voice_) backend->Stop(voice_);
    voice_ = 0;
}

void AudioSource::OnDestroy() { OnDisable(); }

void AudioSource::PlayClipAtPoint(const std::string& clip, float volume) {
    AudioBackend* backend = AudioBackend::Current();
    if (!backend || !gSoundOn || clip.empty()) return;
    backend->Play(clip, false, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource::SetSoundOn(bool on) { gSoundOn = on; }
bool AudioSource::SoundOn() { return gSoundOn; }

}  // namespace engine
