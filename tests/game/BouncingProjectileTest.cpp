/*
 * Checks how bouncing projectiles fly, swell, kill and break up, by running the real components in
 * a small simulated scene. Helpers build a template in code and instantiate it. The test then
 * steps the scene by frames or seconds and reads back velocity, scale and the victims' death
 * flags. Launch settings are written to the instance before the first step, because the projectile
 * takes them up once the scene runs. A test that looks only at bouncing runs one frame, then arms
 * the collider itself.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/level/Hostage.h"
#include "game/projectiles/BounceBall.h"
#include "game/projectiles/BouncyMissile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// A shuriken as the generated template builds it: a free body without gravity, a solid sphere
// (the collider armed after half a second), and the model's two blades two levels down.
std::shared_ptr<Template> ShurikenTemplate(float minVelocity = 10) {
    auto tpl = std::make_shared<Template>();
    tpl->name = tpl->path = "Shuriken";
    auto root = std::make_unique<Entity>("Shuriken");
    auto* rb = root->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 0.2f;
    auto* sphere = root->AddComponent<SphereCollider>();
    sphere->radius = 0.25f;
    auto* m = root->AddComponent<BouncyMissile>();
    m->minVelocity = minVelocity;
    // The tests switch and read the sphere through this field on the thrown instance, so after
    // instantiation it has to lead to the instance's own collider.
    m->colliderShuriken = sphere;
    auto model = std::make_unique<Entity>("Model");
    auto spinner = std::make_unique<Entity>("Spin");
    spinner->AdoptChild(std::make_unique<Entity>("BladeA"));
    spinner->AdoptChild(std::make_unique<Entity>("BladeB"));
    // A pointer is empty once moved from, so the blades have to be adopted before the spinner is
    // handed over, and the spinner before the model.
    model->AdoptChild(std::move(spinner));
    root->AdoptChild(std::move(model));
    tpl->roots.push_back(std::move(root));
    return tpl;
}

// The box keeps its default size, so the entity's scale gives the wall's full dimensions. A wall
// at x 4 with width 1 has its near face at 3.5.
Entity* Wall(EnemyScene& s, const vec3& at, const vec3& size) {
    Entity* w = s.world.CreateEntity("Wall");
    w->transform.SetPosition(at);
    w->transform.SetLocalScale(size);
    w->AddComponent<BoxCollider>();
    return w;
}

// Turns the instance to face its flight, so the velocity must not be zero. Launcher and speed are
// set after instantiation and have to be in place before the next frame. The returned pointer
// belongs to the scene's world and is good only while the missile lives.
BouncyMissile* Throw(EnemyScene& s, const std::shared_ptr<Template>& tpl, const vec3& at, const vec3& velocity,
                     EnnemyController* launcher = nullptr) {
    Entity* e = s.world.Instantiate(tpl.get(), at, math::LookRotation(velocity));
    auto* m = e->GetComponent<BouncyMissile>();
    m->ennemyLauncher = launcher;
    m->initialVelocity = velocity;
    return m;
}

vec3 VelocityOf(BouncyMissile* m) { return m->GetEntity()->GetComponent<Rigidbody>()->Velocity(); }

TEST(BouncingProjectiles, AShurikenLeavesAWallMirroredAndNeverBelowItsFloor) {
    struct Case {
        float speedIn, speedOut;
    };
    // The template's floor is 10: a throw at 30 or 12 keeps its speed, while one at 4 comes off
    // the wall raised to 10.
    for (const Case c : {Case{30, 30}, Case{4, 10}, Case{12, 12}}) {
        EnemyScene s;
        s.player->GetTransform().SetPosition({0, 0, -30});
        Wall(s, {4, 1, 0}, {1, 4, 6});
        auto tpl = ShurikenTemplate();
        // Armed at once here, so that only the bounce is under test.
        BouncyMissile* m = Throw(s, tpl, {-2, 1, 0}, {c.speedIn, 0, 0});
        // One frame lets the missile start up first; armed earlier, the collider could be switched
        // off again by the launch.
        s.Frames(1);
        m->colliderShuriken->SetEnabled(true);
        // Drops whatever the missile scheduled at launch, so nothing changes the collider behind
        // the test's back.
        m->StopAllCoroutines();
        // It flies from its first step at the launch speed.
        s.Frames(1);
        EXPECT_NEAR(VelocityOf(m).x, c.speedIn, 1e-3f) << c.speedIn;
        EXPECT_GT(m->GetTransform().Position().x, -2.f);
        // Contact comes at about x 3.25, the wall's face at 3.5 less the radius of 0.25. The
        // slowest throw covers those 5.25 units in about 1.3 s.
        s.Until([&] { return VelocityOf(m).x < 0; }, 4);
        const vec3 v = VelocityOf(m);
        EXPECT_NEAR(glm::length(v), c.speedOut, 0.05f * c.speedOut) << c.speedIn;
        // Length and x agreeing together leave almost nothing for y and z, so the bounce went
        // straight back and not off at an angle.
        EXPECT_NEAR(v.x, -c.speedOut, 0.05f * c.speedOut) << c.speedIn;
        // And it carries on the mirrored way: away from the wall.
        const float x = m->GetTransform().Position().x;
        s.Frames(5);
        EXPECT_LT(m->GetTransform().Position().x, x - 0.5f) << c.speedIn;
    }
}

// A bounce swells the shuriken for a moment. When the next one comes before that is over, the new
// swing must start from the resting size; starting from the swollen size would make the shuriken
// grow with each hit.
TEST(BouncingProjectiles, BouncesCloserThanThePunchLastsSwingAboutTheRestingSize) {
    struct Case {
        float rest;   // the template's scale
        float speed;  // in a corridor 3 units wide: a bounce every 3 / speed s
    };
    for (const Case c : {Case{1, 10}, Case{0.5f, 20}}) {
        EnemyScene s;
        s.player->GetTransform().SetPosition({0, 0, -30});
        Wall(s, {-2, 1, 0}, {1, 4, 6});
        Wall(s, {2, 1, 0}, {1, 4, 6});
        auto tpl = ShurikenTemplate();
        // Changed on the template before the throw, so the instance is created at this scale and
        // has it as its resting size.
        tpl->roots.front()->transform.SetLocalScale(vec3(c.rest));
        BouncyMissile* m = Throw(s, tpl, {0, 1, 0}, {c.speed, 0, 0});
        s.Frames(1);
        m->colliderShuriken->SetEnabled(true);
        m->StopAllCoroutines();
        float most = 0;
        int turns = 0;
        float lastVx = c.speed;
        // Six seconds at 30 frames each. At speed 10 a bounce every 0.3 s gives about 20 turns, at
        // speed 20 about 40, so ten is a cautious minimum.
        for (int i = 0; i < 6 * 30; ++i) {
            s.Frames(1);
            most = std::max(most, m->GetTransform().LocalScale().x);
            const float vx = VelocityOf(m).x;
            // A negative product means the direction flipped since the last frame. Bounces are
            // several frames apart here, so two of them cannot cancel out unseen.
            if (vx * lastVx < 0) ++turns;
            lastVx = vx;
        }
        ASSERT_GE(turns, 10) << c.rest;
        // The swing is a fixed amount added to the size, not a factor: the limit is 1.6 for a rest
        // of 1 and 1.1 for a rest of 0.5.
        EXPECT_LE(most, c.rest + 0.6f + 1e-3f) << c.rest;
        // Still inside its corridor (the walls' middles are 2 from its centre).
        EXPECT_LT(std::abs(m->GetTransform().Position().x), 2.f) << c.rest;
    }
}

TEST(BouncingProjectiles, TheColliderIsOffForHalfASecondAfterTheLaunch) {
    EnemyScene s;
    auto tpl = ShurikenTemplate();
    BouncyMissile* m = Throw(s, tpl, {0, 1, 0}, {0, 0, 10});
    // The two looks, at 0.4 s and 0.6 s, bracket the half second without depending on the exact
    // frame.
    s.Seconds(0.4f);
    EXPECT_FALSE(m->colliderShuriken->Enabled());
    s.Seconds(0.2f);
    EXPECT_TRUE(m->colliderShuriken->Enabled());
}

TEST(BouncingProjectiles, AShurikenKillsWhatItHitsButItsThrowerAndAHostage) {
    enum class Victim { Thrower, OtherEnemy, Hostage, Player };
    struct Case {
        Victim victim;
        bool dies;
    };
    const Case cases[] = {
        {Victim::Thrower, false}, {Victim::OtherEnemy, true}, {Victim::Hostage, false}, {Victim::Player, true}};
    for (const Case& c : cases) {
        EnemyScene s;
        s.StartLevel();
        s.player->GetTransform().SetPosition({20, 0, 20});
        // Both enemies wait well off the line of flight with no detection range, so the one moved
        // into the lane is the only one struck.
        EnnemyController* thrower =
            s.MakeEnemy("Thrower", {-10, 0, -10}, 0, [](EnnemyController& e) { e.rangeDetectPlayer = 0; });
        EnnemyController* other =
            s.MakeEnemy("Other", {-14, 0, -10}, 0, [](EnnemyController& e) { e.rangeDetectPlayer = 0; });
        Hostage* hostage = nullptr;
        vec3 at(0, 0, 3);
        switch (c.victim) {
            case Victim::Thrower: thrower->GetTransform().SetPosition(at); break;
            case Victim::OtherEnemy: other->GetTransform().SetPosition(at); break;
            case Victim::Player: s.player->GetTransform().SetPosition(at); break;
            case Victim::Hostage: {
                Entity* h = s.world.CreateEntity("Hostage");
                // Raised by 1 to put the middle of its box at the height of the shuriken's flight.
                h->transform.SetPosition(at + vec3(0, 1, 0));
                h->AddComponent<Rigidbody>()->isKinematic = true;
                h->AddComponent<BoxCollider>();
                hostage = h->AddComponent<Hostage>();
                break;
            }
        }
        auto tpl = ShurikenTemplate();
        // The distance matters: after the half second unarmed the shuriken is at z 2, still short
        // of the victim at z 3. A victim much closer would be flown through.
        BouncyMissile* m = Throw(s, tpl, {0, 1, -3}, {0, 0, 10}, thrower);
        s.Seconds(1.2f);
        // The hostage pointer is null in the other three cases, so it may be read only in the last
        // branch.
        const bool died = c.victim == Victim::Thrower      ? thrower->isDie
                          : c.victim == Victim::OtherEnemy ? other->isDie
                          : c.victim == Victim::Player     ? s.player->isDie
                                                           : hostage->isDie;
        EXPECT_EQ(died, c.dies) << int(c.victim);
        // It bounced back and flies on at its speed, whatever it hit.
        ASSERT_TRUE(m->GetEntity() && !m->GetEntity()->PendingDestroy());
        EXPECT_LT(VelocityOf(m).z, -5.f) << int(c.victim);
        EXPECT_GE(glm::length(VelocityOf(m)), 9.9f) << int(c.victim);
        if (c.victim == Victim::OtherEnemy) {
            // The kill counts for the player although another enemy threw the shuriken.
            EXPECT_EQ(s.player->nbrKill, 1);
        }
    }
}

TEST(BouncingProjectiles, OneCutEndsAShurikenAndScattersItsBlades) {
    EnemyScene s;
    auto tpl = ShurikenTemplate();
    BouncyMissile* m = Throw(s, tpl, {0, 1, 0}, {0, 0, 10});
    s.Frames(2);
    // The missile pointer dangles once its entity is destroyed; this reference reads as null
    // instead, which is what the check below needs.
    Ref<Entity> shuriken = m->GetEntity();
    m->Explode(false);
    s.Frames(1);
    EXPECT_FALSE(shuriken.Get());
    const auto blades = s.Named("BladeA");
    ASSERT_EQ(blades.size(), 1u);
    // The blades have left the destroyed model: no parent, and a body of their own to fly with.
    EXPECT_EQ(blades[0]->Parent(), nullptr);
    EXPECT_NE(blades[0]->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(s.Named("BladeB").size(), 1u);
    // A shuriken the slicer split into halves leaves no blades behind.
    BouncyMissile* halved = Throw(s, tpl, {0, 1, 0}, {0, 0, 10});
    s.Frames(1);
    halved->Explode(true);
    s.Frames(1);
    // The one blade counted is still that of the first shuriken; a second would mean the halved
    // one had scattered too.
    EXPECT_EQ(s.Named("BladeA").size(), 1u);
}

// A ball on a floor that keeps rolling: patches are left under it at their rate, none out of reach.
std::shared_ptr<Template> BallTemplate(const std::shared_ptr<Template>& patch, float rate) {
    auto tpl = std::make_shared<Template>();
    tpl->name = tpl->path = "Ball";
    auto root = std::make_unique<Entity>("Ball");
    auto* rb = root->AddComponent<Rigidbody>();
    rb->useGravity = false;
    root->AddComponent<SphereCollider>()->radius = 0.4f;
    auto* ball = root->AddComponent<BounceBall>();
    // Without a patch template the ball leaves no fire, so a victim in the kill test is not burnt
    // by a patch.
    ball->letFireFloor = patch != nullptr;
    if (patch) ball->fireFx = Asset<Template>(patch);
    ball->timeBetweenInstantiateFire = rate;
    tpl->roots.push_back(std::move(root));
    return tpl;
}

TEST(BouncingProjectiles, ABallLeavesFloorPatchesAtItsRateOnlyOverAFloorInReach) {
    struct Case {
        float height, rate, seconds;
        int fewest, most;
    };
    // In the first row 1.5 s at one patch per 0.3 s makes 5, give or take one. In the second, 0.5
    // s holds about 15 frames.
    const Case cases[] = {
        {0.5f, 0.3f, 1.5f, 4, 6},   // a patch at most every 0.3 s
        {0.5f, 0.0f, 0.5f, 12, 16}, // no pause: one a frame
        {25.f, 0.3f, 1.5f, 0, 0},   // more than 20 units above the floor: none
    };
    for (const Case& c : cases) {
        EnemyScene s;
        s.StartLevel();
        s.player->GetTransform().SetPosition({25, 0, 25});
        auto patch = EnemyScene::MarkerTemplate("Patch");
        auto tpl = BallTemplate(patch, c.rate);
        Entity* ball = s.world.Instantiate(tpl.get(), {0, c.height, -10}, quat(1, 0, 0, 0));
        ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 3});
        s.Seconds(c.seconds);
        const auto patches = s.Named("Patch");
        EXPECT_GE(int(patches.size()), c.fewest) << c.height << " " << c.rate;
        EXPECT_LE(int(patches.size()), c.most) << c.height << " " << c.rate;
        // Patches lie just above the floor, not at the ball's height.
        for (Entity* p : patches) EXPECT_NEAR(p->transform.Position().y, 0.1f, 1e-3f);
    }
}

TEST(BouncingProjectiles, ABallKillsTheHostageTheEnemyAndThePlayerItRunsInto) {
    for (int victim = 0; victim < 3; ++victim) {
        EnemyScene s;
        s.StartLevel();
        s.player->GetTransform().SetPosition({25, 0, 25});
        const vec3 at(0, 0, 3);
        Hostage* hostage = nullptr;
        EnnemyController* enemy = nullptr;
        if (victim == 0) {
            Entity* h = s.world.CreateEntity("Hostage");
            h->transform.SetPosition(at + vec3(0, 0.5f, 0));
            h->AddComponent<Rigidbody>()->isKinematic = true;
            h->AddComponent<BoxCollider>();
            hostage = h->AddComponent<Hostage>();
        } else if (victim == 1) {
            enemy = s.MakeEnemy("Enemy", at, 0, [](EnnemyController& e) { e.rangeDetectPlayer = 0; });
        } else {
            s.player->GetTransform().SetPosition(at);
        }
        auto tpl = BallTemplate(nullptr, 0);
        Entity* ball = s.world.Instantiate(tpl.get(), {0, 0.5f, -2}, quat(1, 0, 0, 0));
        // An impulse, so the resulting speed depends on the body's mass, which the template leaves
        // at its default.
        ball->GetComponent<BounceBall>()->BodyToPush()->AddForce({0, 0, 6}, ForceMode::Impulse);
        s.Seconds(2);
        if (hostage) {
            EXPECT_TRUE(hostage->isDie);
        }
        if (enemy) {
            EXPECT_TRUE(enemy->isDie);
        }
        if (victim == 2) {
            EXPECT_TRUE(s.player->isDie);
        }
        EXPECT_TRUE(ball->GetComponent<BounceBall>());  // never removed by its own code
    }
}

}  // namespace
}  // namespace game
