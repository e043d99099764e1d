#pragma once
// The first level's lesson: until the player first drags, a hand presses on the joystick and
// slides up, over the line "按住拖动移动，松手时间静止". Part of level 1's content
// (assets/UI/FirstLevelHint.json, included by Levels/Level1): the first drag removes it for the
// rest of the level, and once level 1 has been won (the progress index has moved on) it removes
// itself at once, so a player who knows the rule never sees it again.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

namespace game {

class FirstLevelHint : public engine::Component {
    STILLCUT_COMPONENT(FirstLevelHint)
public:
    static constexpr const char* kLine = "按住拖动移动，松手时间静止";

    engine::Ref<engine::RectTransform> hand;  // slides from its place in the template up by `stroke`
    float stroke = 110;                       // canvas pixels of the hand's slide
    float period = 1.6f;                      // real seconds of one press, slide and lift

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Whether the lesson is still due: level 1 not yet won.
    static bool Due();

private:
    void Dismiss();
    engine::vec2 rest_{0};
};

}  // namespace game
