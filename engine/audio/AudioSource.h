#pragma once
// A sound source: a clip played once or looping, at a volume, muted or not. The flags are the
// game's (it mutes and unmutes the music) and are dumped; what is heard goes through the
// installed AudioBackend, so a headless run keeps the same state and plays nothing.
//
// A muted source keeps playing at volume 0, so unmuting resumes the music where it is. The whole
// game's sound can be switched off (SetSoundOn): every source goes quiet and one-shots are skipped.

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
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Play();
    void Stop();
    // True from Play until Stop; with a backend, also until a clip played once has ended.
    bool IsPlaying() const { return playing_; }
    // The volume the backend is given: 0 while muted or while the game's sound is off.
    float EffectiveVolume() const;

    // A clip played once, from no source (effects). Nothing while the sound is off.
    static void PlayClipAtPoint(const std::string& clip, float volume = 1);
    static void SetSoundOn(bool on);
    static bool SoundOn();

private:
    bool playing_ = false;
    int voice_ = 0;
};

}  // namespace engine
