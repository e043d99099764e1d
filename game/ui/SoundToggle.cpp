/*
 * Keeps the stored choice, the engine's sound state and the speaker picture in step. LoadSetting
 * brings the stored choice into the engine at boot; Toggle later flips the engine's state, stores
 * it and redraws the picture.
 */
#include "game/ui/SoundToggle.h"

#include "engine/app/App.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/effects/GameSounds.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(SoundToggle);

namespace {
// The constant exists for its initialiser, which runs during static initialisation. Reading the
// setting is put off to the boot hook; only the key's type and the hooks are registered here.
const bool kBoot = [] {
    PreferenceStore::DeclareKeyType(SoundToggle::kPrefKey, PreferenceStore::ValueType::Int);
    // Every tap on a button that acts makes the tap sound.
    Button::SetPressHook([] { sounds::Play(sounds::kButton, 0.6f); });
    AddBootHook([](const Options&) { SoundToggle::LoadSetting(); });
    return true;
}();
}  // namespace

void SoundToggle::Fields(FieldVisitor& v) {
    v("icon", icon);
    v("soundOnSprite", soundOnSprite);
    v("soundOffSprite", soundOffSprite);
}

bool SoundToggle::LoadSetting() {
    // Any stored value other than 0 counts as on.
    const bool on = PreferenceStore::Main().GetInt(kPrefKey, 1) != 0;
    AudioSource::SetSoundOn(on);
    return on;
}

void SoundToggle::Awake() {
    if (auto* button = GetEntity()->GetComponent<Button>()) {
        Ref<SoundToggle> self(this);
        button->onClick.AddListener([self] {
            if (SoundToggle* t = self.Get()) t->Toggle();
        });
    }
    Show();
}

void SoundToggle::Toggle() {
    // The engine's current state is what gets flipped, not the stored value, so the switch always
    // reverses what is in effect.
    const bool on = !AudioSource::SoundOn();
    PreferenceStore& store = PreferenceStore::Main();
    store.SetInt(kPrefKey, on ? 1 : 0);
    if (store.IsOpen()) store.Save();  // a setting a player chose must survive a crash
    AudioSource::SetSoundOn(on);
    Show();
}

void SoundToggle::Show() {
    if (Image* image = icon.Get()) image->sprite = AudioSource::SoundOn() ? soundOnSprite : soundOffSprite;
}

}  // namespace game
