// The first level's lesson on the real game scene: the hand and the line show until the first
// drag, then never again in that level, and a player past level 1 never sees them.

#include "engine/core/Template.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/FirstLevelHint.h"
#include "tests/game/HudFixture.h"

namespace game::test {
namespace {

using namespace engine;

class FirstLevelHintTest : public HudFixture {
protected:
    void LoadGame(int level) {
        Progress(level, level + 1);
        world->SetSceneList({"Scenes/Startup", "Scenes/Game"});
        ASSERT_TRUE(world->LoadSceneNow(1));
        Frames(1);
    }
    FirstLevelHint* Hint() const {
        auto all = world->FindObjectsOfType<FirstLevelHint>();
        for (FirstLevelHint* h : all)
            if (!h->GetEntity()->PendingDestroy()) return h;
        return nullptr;
    }
};

TEST_F(FirstLevelHintTest, ShowsOnTheFirstLevelUntilTheFirstDrag) {
    LoadGame(0);
    FirstLevelHint* hint = Hint();
    ASSERT_TRUE(hint) << "level 1 brings its lesson";
    Entity* line = hint->GetEntity()->Find("Line/Text");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetComponent<Text>()->text, FirstLevelHint::kLine);
    ASSERT_TRUE(hint->hand);
    const vec2 rest = hint->hand->anchoredPosition;

    // Frozen level, moving hand: it slides up and comes back within one period of real time.
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        ASSERT_TRUE(Hint()) << "still there before any drag, frame " << i;
        highest = std::max(highest, hint->hand->anchoredPosition.y - rest.y);
    }
    EXPECT_NEAR(highest, hint->stroke, 1.0f);

    Input::SetJoystickOverride(vec2(0, 1));
    Frames(2);
    EXPECT_FALSE(Hint()) << "gone at the first drag";
    Input::SetJoystickOverride(std::nullopt);
    Frames(30);
    EXPECT_FALSE(Hint()) << "and not back when the thumb lifts";
}

TEST_F(FirstLevelHintTest, NeverShownOnceLevelOneIsWon) {
    LoadGame(1);
    EXPECT_FALSE(Hint()) << "level 2 has no lesson";
    // Even the lesson's own template, brought up after level 1 was won, removes itself.
    auto tpl = Template::Load("UI/FirstLevelHint");
    ASSERT_TRUE(tpl);
    world->Instantiate(tpl.get());
    Frames(1);
    EXPECT_FALSE(Hint());
}

}  // namespace
}  // namespace game::test
