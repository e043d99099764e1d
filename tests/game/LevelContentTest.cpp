/*
 * Loads level templates 1 to 188 one by one and inspects their prototypes, with no world created
 * and no frame run. Each must have a level manager and a tagged ground; the manager's flags then
 * decide which boss, camera and wave references are checked. A failed ASSERT ends the whole test,
 * leaving later levels unchecked, while a failed EXPECT lets the loop go on.
 */
#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/enemies/EnnemyController.h"
#include "game/enemies/RobotController.h"
#include "game/level/LevelManager.h"

namespace game {
namespace {

using namespace engine;

// Every level template the game can reach loads without a single error line and keeps the
// contract the game manager relies on.
TEST(LevelContent, EveryLevelLoadsAndKeepsTheContract) {
    // The prototypes carry resolved references, so the contract is checked on them directly.
    for (int n = 1; n <= 188; ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        // Made before the load so that it sees the load's messages, and anew for each level so
        // that one level's errors don't count against the next.
        LogCapture cap;
        auto tpl = Template::Load(path);
        ASSERT_TRUE(tpl && tpl->Root()) << path;
        EXPECT_EQ(cap.Count(LogLevel::Error), 0) << path << ": " << (cap.lines.empty() ? "" : cap.lines.front().text);
        Entity* root = tpl->Root();
        auto* lvl = root->GetComponent<LevelManager>();
        ASSERT_NE(lvl, nullptr) << path << " has no LevelManager on its root";
        Entity* ground = root->Find("Ground");
        ASSERT_NE(ground, nullptr) << path;
        EXPECT_TRUE(ground->CompareTag("Ground")) << path;
        EXPECT_EQ(ground->Layer(), 0) << path;
        if (lvl->isBossLvl) {
            EXPECT_TRUE(lvl->bossOfLvl) << path << ": boss level without a boss";
            EXPECT_TRUE(lvl->vcamBossBegin) << path << ": boss level without an intro camera";
        }
        // Independent of the check above: a level with both flags set needs both boss references,
        // and the one intro camera serves either.
        if (lvl->isBossLvlRobot) {
            EXPECT_TRUE(lvl->robotBossOfLvl) << path;
            EXPECT_TRUE(lvl->vcamBossBegin) << path;
        }
        if (lvl->isWaveLevel) {
            for (const auto* wave : {&lvl->wave1, &lvl->wave2, &lvl->finalWave}) {
                EXPECT_FALSE(wave->empty()) << path;
                for (const auto& member : *wave) {
                    // Must stop here on an empty reference, since the next check and the loops
                    // below dereference the members.
                    ASSERT_TRUE(member) << path << ": a wave entry points nowhere";
                    EXPECT_TRUE(member->GetComponent<EnnemyController>() || member->GetComponent<RobotController>())
                        << path << ": wave member " << member->Path() << " is neither an enemy nor a robot";
                }
            }
            // Later waves must start switched off by their own flag; an inactive parent would not
            // satisfy ActiveSelf.
            for (const auto& member : lvl->wave2) EXPECT_FALSE(member->ActiveSelf()) << path;
            for (const auto& member : lvl->finalWave) EXPECT_FALSE(member->ActiveSelf()) << path;
        }
    }
}

}  // namespace
}  // namespace game
