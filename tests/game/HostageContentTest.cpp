// The hostage and robot content: templates and where the levels place them.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/level/Jail.h"
#include "engine/core/Template.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnnemyController.h"
#include "game/enemies/RobotController.h"
#include "game/level/Hostage.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/Missile.h"

namespace game {
namespace {

using namespace engine;

// Walks 188 level templates once, checking each hostage as it is met and collecting the levels
// that hold hostages or a robot. The loop climbs, so both lists come out sorted: front() is the
// earliest such level and back() the latest.
TEST(HostageContent, LevelsPlaceHostagesWithTheirCaptorsAndRobotsAlongTheCurve) {
    std::vector<int> hostageLevels, robotLevels;
    // Template names count from 1 while the lists store n - 1, so Levels/Level13 is recorded as
    // index 12, the value expected below.
    for (int n = 1; n <= 188; ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        auto tpl = Template::Load(path);
        // An assertion rather than an expectation, because the lines below dereference Root(); one
        // level that fails to load ends the whole test.
        ASSERT_TRUE(tpl && tpl->Root()) << path;
        const auto hostages = tpl->Root()->GetComponentsInChildren<Hostage>(true);
        if (!hostages.empty()) hostageLevels.push_back(n - 1);
        for (Hostage* h : hostages) {
            EXPECT_TRUE(h->jail) << path << ": " << h->GetEntity()->Path() << " stands in a cage";
            // A hostage without a captor is allowed and skips both checks. With one, the link has
            // to run both ways: hostage to enemyThreaten and captor back to hostage.
            if (EnnemyController* captor = h->enemyThreaten.Get()) {
                EXPECT_EQ(captor->hostage.Get(), h) << path << ": the captor targets its hostage";
                EXPECT_FALSE(captor->gunEnnemy || captor->throwObject || captor->shurikenMode)
                    << path << ": a captor that shoots would kill its own hostage";
            }
        }
        auto* lvl = tpl->Root()->GetComponent<LevelManager>();
        if (lvl->isBossLvlRobot) {
            robotLevels.push_back(n - 1);
            EXPECT_TRUE(hostages.empty()) << path << ": robot missiles and hostages do not mix";
        }
    }
    // Guards front() and back(), which are undefined on an empty vector.
    ASSERT_FALSE(hostageLevels.empty());
    EXPECT_EQ(hostageLevels.front(), 12) << "the hint of index 12 promises the first hostages";
    EXPECT_GT(hostageLevels.back(), 150) << "hostages come back late in the curve";
    // Besides asking for three robot levels, this makes back() valid on the next line.
    ASSERT_GE(robotLevels.size(), 3u);
    EXPECT_GT(robotLevels.back(), 150);
}

TEST(HostageContent, TemplatesCarryWhatTheirBehavioursNeed) {
    // Declared before the first Load so that the error count at the end covers the hostage, the
    // robot and the small effect and prop templates alike.
    LogCapture cap;
    auto hostageTpl = Template::Load("Hostages/Hostage");
    ASSERT_TRUE(hostageTpl && hostageTpl->Root());
    auto* h = hostageTpl->Root()->GetComponent<Hostage>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->anim && h->safeObj && h->talkObj && h->txt_talk);
    EXPECT_FALSE(h->listTalk.empty());
    const auto bodies = hostageTpl->Root()->GetComponentsInChildren<Rigidbody>(true);
    EXPECT_GT(bodies.size(), 3u) << "ragdoll bones";
    for (Rigidbody* rb : bodies) EXPECT_TRUE(rb->isKinematic) << rb->GetEntity()->Path() << ": still while alive";

    auto robotTpl = Template::Load("Enemies/RobotBoss");
    ASSERT_TRUE(robotTpl && robotTpl->Root());
    auto* r = robotTpl->Root()->GetComponent<RobotController>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->launchProj && r->launchProj2 && r->muzzleFlash && r->muzzleFlash2);
    ASSERT_TRUE(r->weaponMesh);
    EXPECT_TRUE(r->weaponMesh->GetComponent<MeshFilter>()) << "it drops with a collider of its mesh";
    // The wreck is a template of its own; it must load with a root before its bodies are counted,
    // more than three as for the hostage.
    ASSERT_TRUE(r->objectInstantiateWhenDie.Get() && r->objectInstantiateWhenDie->Root());
    EXPECT_GT(r->objectInstantiateWhenDie->Root()->GetComponentsInChildren<Rigidbody>().size(), 3u);
    ASSERT_TRUE(r->missileShoot.Get() && r->missileShoot->Root());
    EXPECT_TRUE(r->missileShoot->Root()->GetComponent<Missile>());
    EXPECT_TRUE(robotTpl->Root()->GetComponent<Collider>()) << "the blade meets its body";

    for (const char* fx : {"Effects/EmojiSad1", "Effects/EmojiSad2", "Effects/EmojiHappy1", "Effects/EmojiHappy2",
                           "Props/Cage", "Props/SafeArea"})
        EXPECT_TRUE(Template::Load(fx)) << fx;
    // The message tests for emptiness first because front() on an empty list of lines is
    // undefined.
    EXPECT_EQ(cap.Count(LogLevel::Error), 0) << (cap.lines.empty() ? "" : cap.lines.front().text);
}

}  // namespace
}  // namespace game
