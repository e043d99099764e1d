/*
 * Checks how competing requests for game time settle into one time scale. Each row of the first
 * test replays a list of steps on a fresh world's policy and reads the scale once, after the last
 * step. The second test shows that a policy keeps its state per world, so a panel open in one
 * leaves another running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/rules/TimePolicy.h"

namespace game {
namespace {

using namespace engine;

// Requests arrive in any order from the player, the panels and the outcome sequences; the time
// scale after each run of requests is the one the precedence gives, not the latest writer's.
TEST(TimePolicy, AnOpenExitPanelOutranksTheDragAndGivesItBackWhenClosed) {
    using Step = std::function<void(TimePolicy&)>;
    const Step drag6 = [](TimePolicy& p) { p.Drag(0.6f); };
    const Step drag9 = [](TimePolicy& p) { p.Drag(0.9f); };
    const Step lift = [](TimePolicy& p) { p.Lift(); };
    const Step open = [](TimePolicy& p) { p.OpenExitPanel(); };
    const Step close = [](TimePolicy& p) { p.CloseExitPanel(); };
    const Step outcome = [](TimePolicy& p) { p.Outcome(); };
    const Step scene = [](TimePolicy& p) { p.SceneStarted(); };
    struct Case {
        std::string name;
        std::vector<Step> steps;
        float timeScale;
    };
    // A drag made under the panel is remembered though not applied: drag 0.6, open, drag 0.9,
    // close ends at 0.9. An outcome replaces the drag too, so closing the panel after it gives 1,
    // not 0.6. Opening twice does not nest, and a single close is enough.
    const Case cases[] = {
        {"drag", {drag6}, 0.6f},
        {"thumb lifted", {drag6, lift}, 0},
        {"back key while dragging", {drag6, open}, 0},
        {"drag while the panel is up", {open, drag9}, 0},
        {"panel closed with the thumb still on", {drag6, open, drag9, close}, 0.9f},
        {"panel closed after the thumb lifted", {drag6, open, lift, close}, 0},
        {"closing a panel that is not up", {drag6, close}, 0.6f},
        {"outcome under the panel", {drag6, open, outcome}, 0},
        {"outcome, then the panel closed", {drag6, open, outcome, close}, 1},
        {"outcome", {lift, outcome}, 1},
        {"a new scene drops the panel", {drag6, open, scene}, 1},
        {"the back key twice, closed once", {open, open, drag6, close}, 0.6f},
    };
    for (const Case& c : cases) {
        World world(false);
        world.time.timeScale = 0.25f;  // whatever an earlier writer left
        TimePolicy& policy = TimePolicy::Of(world);
        for (const Step& s : c.steps) s(policy);
        EXPECT_FLOAT_EQ(world.time.timeScale, c.timeScale) << c.name;
    }
}

TEST(TimePolicy, EveryWorldHasItsOwnPolicy) {
    World a(false);
    World b(false);
    TimePolicy::Of(a).OpenExitPanel();
    TimePolicy::Of(b).Drag(0.5f);
    // Repeated lookups must give the same object, or the open panel would be forgotten between
    // calls.
    EXPECT_EQ(&TimePolicy::Of(a), &TimePolicy::Of(a));
    EXPECT_FLOAT_EQ(a.time.timeScale, 0);
    EXPECT_FLOAT_EQ(b.time.timeScale, 0.5f);
}

}  // namespace
}  // namespace game
