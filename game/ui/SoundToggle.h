#pragma once
// The sound on/off switch: a small round button with a speaker on it. The choice is kept in the
// preference store under "soundOn" (1 on, 0 off; on when absent) and read at start-up, so it
// holds across runs. While the settings panel does not hold it, the home panel shows it under
// the coin counter (assets/UI/SoundToggle.json, included by the canvas).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Image;
}

namespace game {

class SoundToggle : public engine::Component {
    STILLCUT_COMPONENT(SoundToggle)
public:
    static constexpr const char* kPrefKey = "soundOn";

    engine::Ref<engine::Image> icon;
    engine::Asset<engine::Sprite> soundOnSprite;
    engine::Asset<engine::Sprite> soundOffSprite;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    // Switches the game's sound and stores the choice.
    void Toggle();
    // The stored choice, applied to the engine (start-up and after the store changed).
    static bool LoadSetting();

private:
    void Show();
};

}  // namespace game
