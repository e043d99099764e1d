// The content of courses and hazards: every level catches whoever falls off its ground, every
// level without waves or a boss can be won at a finish line, and the hazard templates carry what
// the game looks for in them.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/ButtonActivate.h"
#include "game/level/FinishLine.h"
#include "game/level/FireFloor.h"
#include "game/level/KillZon.h"
#include "game/level/LevelManager.h"
#include "game/level/MovingPlatform.h"
#include "game/level/Trap.h"

namespace game {
namespace {

using namespace engine;

// A level's ground is one box or several (tagged "Ground", children of the level's root): a spot
// is on it when ground lies below it and `margin` round it, whichever box that ground belongs to.
bool OnGround(const Entity& root, vec3 p, float margin) {
    // Looks at x and z only; the height of the spot plays no part. The box's scale is taken as its
    // full size, so half of it reaches to each side of the centre.
    auto below = [&](float x, float z) {
        for (const auto& c : root.Children()) {
            if (!c->CompareTag("Ground")) continue;
            const vec3 g = c->transform.Position(), gs = c->transform.LocalScale();
            if (std::abs(x - g.x) <= gs.x / 2 && std::abs(z - g.z) <= gs.z / 2) return true;
        }
        return false;
    };
    // Each of the five points may rest on a different box, so a spot across the seam of two
    // adjoining boxes still counts. With a margin of 0 all five are the same point.
    return below(p.x, p.z) && below(p.x + margin, p.z) && below(p.x - margin, p.z) && below(p.x, p.z + margin) &&
           below(p.x, p.z - margin);
}

TEST(CourseContent, EveryLevelHasAKillZoneBelowAndPastItsGroundAndCoursesHaveAFinishLine) {
    int courses = 0;
    for (int n = 1; n <= 188; ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        auto tpl = Template::Load(path);
        // An assertion ends the whole test at the first level that fails it, because the lines
        // after it need these objects. The expectations further down let the loop go on and gather
        // the failures of several levels.
        ASSERT_TRUE(tpl && tpl->Root()) << path;
        Entity* root = tpl->Root();
        Entity* ground = root->Find("Ground");
        Entity* zone = root->Find("KillZone");
        ASSERT_TRUE(ground && zone) << path;
        ASSERT_TRUE(zone->GetComponent<KillZon>()) << path;
        auto* box = zone->GetComponent<BoxCollider>();
        ASSERT_TRUE(box && box->isTrigger) << path;
        // The zone's extent is its scale times the size of its collider, while for the ground
        // boxes the scale alone is used.
        const vec3 z = zone->transform.Position(), zs = zone->transform.LocalScale() * box->size;
        for (const auto& c : root->Children()) {
            if (!c->CompareTag("Ground")) continue;
            const vec3 g = c->transform.Position(), gs = c->transform.LocalScale();
            EXPECT_LT(z.y + zs.y / 2, g.y - gs.y / 2) << path << ": the zone must lie below the ground";
            // The zone must reach 10 units past the ground on both sides. The distance between the
            // centres is added, so a shifted zone has to be wider: a ground 16 wide needs a half
            // width of 18 when centred, and 20 when the zone lies 2 off.
            EXPECT_GE(zs.x / 2, std::abs(z.x - g.x) + gs.x / 2 + 10) << path << " " << c->Name();
            EXPECT_GE(zs.z / 2, std::abs(z.z - g.z) + gs.z / 2 + 10) << path << " " << c->Name();
        }
        // Measured at the zone's underside, so a zone cannot meet the rule above by lying very far
        // down or being very thick.
        EXPECT_GT(z.y - zs.y / 2, -20.f) << path << ": and close enough to end a fall soon";
        const auto* lvl = root->GetComponent<LevelManager>();
        Entity* finish = root->Find("FinishLine");
        // With neither waves nor a boss to beat, the finish line is what can win the level, so
        // here it is required.
        if (!lvl->isWaveLevel && !lvl->isBossLvl && !lvl->isBossLvlRobot) {
            ++courses;
            ASSERT_TRUE(finish && finish->GetComponent<FinishLine>()) << path << ": a course needs its finish line";
            EXPECT_TRUE(OnGround(*root, finish->transform.Position(), 0)) << path << ": on the ground";
        }
        if (n <= 12) {
            EXPECT_TRUE(lvl->isWaveLevel || lvl->isBossLvl) << path << ": the opening stays as it is";
        }
    }
    // Guards against the course checks passing merely because no level was taken for a course.
    EXPECT_GT(courses, 0);
}

// Pads and portals stand where they have a job: a pad on the ground off the start, a portal that
// leads somewhere on the ground far along the level, set down off every pad so nobody bounces.
TEST(CourseContent, JumpPadsAndPortalsLeadSomewhereOnTheGround) {
    int padLevels = 0, portalLevels = 0;
    for (int n = 1; n <= 188; ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        auto tpl = Template::Load(path);
        ASSERT_TRUE(tpl && tpl->Root()) << path;
        Entity* root = tpl->Root();
        auto onGround = [&](vec3 p) { return OnGround(*root, p, 0.5f); };
        std::vector<const ButtonActivate*> pads;
        // A std::function held by reference, because a lambda has no name by which to call itself.
        // The collected pointers point into this level's template and are good only for this turn
        // of the loop.
        std::function<void(const Entity&)> walk = [&](const Entity& e) {
            if (const auto* b = e.GetComponent<ButtonActivate>(); b && (b->jumpPlatform || b->portalMode)) pads.push_back(b);
            for (const auto& c : e.Children()) walk(*c);
        };
        walk(*root);
        bool pad = false, portal = false;
        for (const ButtonActivate* b : pads) {
            const vec3 at = b->GetTransform().Position();
            const std::string where = path + " " + b->GetEntity()->Name();
            EXPECT_TRUE(onGround(at)) << where;
            // The start is taken to be the origin, and the distance is measured flat, without
            // height.
            EXPECT_GT(glm::length(vec2(at.x, at.z)), 3.f) << where << ": off the start";
            if (b->jumpPlatform) pad = true;
            // A plain jump pad is done here; the rest concerns where a portal leads.
            if (!b->portalMode) continue;
            portal = true;
            const Entity* to = b->posToTp.Get();
            ASSERT_TRUE(to) << where << " leads nowhere";
            const vec3 dest = to->transform.Position();
            EXPECT_TRUE(onGround(dest)) << where;
            EXPECT_GT(std::abs(dest.z - at.z), 10.f) << where << ": a shortcut worth taking";
            // The portal itself is among the pads compared, and so is a portal at the other end.
            // Arriving within 1.5 units of one could set it off at once and send the player on
            // again.
            for (const ButtonActivate* other : pads) {
                const vec3 o = other->GetTransform().Position();
                EXPECT_GT(glm::length(vec2(dest.x - o.x, dest.z - o.z)), 1.5f)
                    << where << " sets the player down on " << other->GetEntity()->Name();
            }
        }
        // A flag adds 0 or 1, so these count levels and not pads: three pads in one level still
        // count once.
        padLevels += pad;
        portalLevels += portal;
    }
    EXPECT_GE(padLevels, 3) << "jump pads in several levels";
    EXPECT_GE(portalLevels, 3) << "portals in several levels";
}

TEST(CourseContent, HazardTemplatesLoadAndCarryTheirComponents) {
    struct Case {
        const char* path;
        std::function<bool(const Entity&)> has;
    };
    const Case cases[] = {
        {"Hazards/FireFloor", [](const Entity& e) { return e.GetComponent<FireFloor>() && e.GetComponent<BoxCollider>(); }},
        {"Hazards/KillZone", [](const Entity& e) { return e.GetComponent<KillZon>() != nullptr; }},
        {"Hazards/SpikeTrap", [](const Entity& e) { return e.GetComponent<Trap>() && e.GetComponent<Trap>()->spikeTrap; }},
        {"Hazards/SpikeBall", [](const Entity& e) { return e.GetComponent<Trap>() && e.GetComponent<Trap>()->spikeBall; }},
        {"Hazards/TrapButton", [](const Entity& e) { return e.GetComponent<ButtonActivate>() != nullptr; }},
        {"Hazards/FeverButton", [](const Entity& e) { return e.GetComponent<ButtonActivate>()->activateFeverMode; }},
        {"Hazards/JumpPad", [](const Entity& e) { return e.GetComponent<ButtonActivate>()->jumpPlatform; }},
        {"Hazards/SonicButton", [](const Entity& e) { return e.GetComponent<ButtonActivate>()->accelerateMode; }},
        {"Hazards/Portal", [](const Entity& e) { return e.GetComponent<ButtonActivate>()->portalMode; }},
        // The plate shuttles; the channel it runs in is no part of what moves.
        {"Hazards/MovingPlatform",
         [](const Entity& e) {
             const auto* plate = e.GetComponentInChildren<MovingPlatform>();
             const Entity* channel = e.Find("Channel");
             // The plate must not be the root either, for then the channel, being found below the
             // root, would travel along with it.
             return plate && channel && !channel->IsChildOf(plate->GetEntity()) && plate->GetEntity() != &e;
         }},
        {"Hazards/FinishLine", [](const Entity& e) { return e.GetComponent<FinishLine>() != nullptr; }},
        {"Finish/FinishLineHint", [](const Entity& e) { return e.ChildCount() > 0; }},
    };
    for (const Case& c : cases) {
        // Created anew for each template and before the load, so an error is charged to the
        // template that caused it.
        LogCapture cap;
        auto tpl = Template::Load(c.path);
        ASSERT_TRUE(tpl && tpl->Root()) << c.path;
        EXPECT_EQ(cap.Count(LogLevel::Error), 0) << c.path;
        EXPECT_TRUE(c.has(*tpl->Root())) << c.path;
    }
    // The fire breather leaves real fire floors.
    auto breather = Template::Load("Enemies/FireBreather");
    ASSERT_TRUE(breather && breather->Root());
    auto* e = breather->Root()->GetComponent<EnnemyController>();
    ASSERT_TRUE(e && e->flammeEnnemy);
    ASSERT_TRUE(e->muzzleFlash);
    // A plain pointer to what the breather's asset refers to; the breather's template has to stay
    // alive while it is read.
    const Template* patch = e->fireFXShoot.Get();
    ASSERT_TRUE(patch && patch->Root());
    EXPECT_TRUE(patch->Root()->GetComponent<FireFloor>());
}

}  // namespace
}  // namespace game
