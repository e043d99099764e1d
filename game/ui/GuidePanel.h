#pragma once
// The two-step tutorial overlay of the home panel. From the second level on, until it has been
// finished once, it shows the first hint (pointing at the weapon button); dismissing it shows the
// second; dismissing that ends the guide for good. The step is kept under "Guide", so a finished
// guide never returns and one left half-way starts again at its first hint.

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
}

namespace game {

enum class GUIDE_STATE { NONE = 0, ONE = 1, END = 2 };

class GuidePanel : public engine::Component {
    STILLCUT_COMPONENT(GuidePanel)
public:
    static constexpr const char* kGuideKey = "Guide";

    GUIDE_STATE _state = GUIDE_STATE::NONE;
    engine::Ref<engine::RectTransform> btnHomemadeWeapon;
    engine::Ref<engine::Entity> guid0;
    engine::Ref<engine::Entity> guid1;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    void StartGuid(GUIDE_STATE state);
    void StartGuideZero();
    void EndGuideZero();
    void EnterGuideOne();
    void EndGuideOne();
    // A hint is on screen.
    bool Showing() const;

private:
    void Store(GUIDE_STATE state);
    void PointAtButton(engine::Entity* hint);
    void BindDismiss(engine::Entity* hint, void (GuidePanel::*action)());
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::GUIDE_STATE> {
    static const std::vector<std::string>& Get();
};
}  // namespace engine
