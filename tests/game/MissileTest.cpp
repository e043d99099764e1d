/*
 * Fires straight, homing and thrown projectiles in small physics scenes and checks whom they harm,
 * how they fly and what they leave behind. Each test builds its own EnemyScene, prepares a
 * projectile template, launches a copy and lets frames pass. The outcome is then read from the
 * entities still present by name: no "Shot" means that the projectile has gone, "Boom" is its
 * effect, and "Piece0" and "Piece1" are its debris. The player is moved to x = -20 wherever it
 * isn't the victim, which keeps it out of the line of fire.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/level/Hostage.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// Places a copy of the template and sets its launcher before any frame runs, so the projectile
// knows its owner from its first update. P has to sit on the template's root entity. The world
// owns the result, and the pointer is good only until the projectile is destroyed.
template <class P>
P* Launch(EnemyScene& s, const std::shared_ptr<Template>& tpl, const vec3& at, const quat& rotation,
          EnnemyController* launcher = nullptr) {
    Entity* e = s.world.Instantiate(tpl.get(), at, rotation);
    P* p = e->GetComponent<P>();
    p->ennemyLauncher = launcher;
    return p;
}

// Every row fires along +Z from the origin at a victim 3 units away, so only the kind of
// projectile, its launcher and the victim differ.
TEST(Missiles, WhomAProjectileHarms) {
    enum class Kind { Straight, Homing };
    enum class Launcher { None, Victim, Other };
    enum class Victim { Enemy, Player, Hostage };
    struct Case {
        Kind kind;
        Launcher launcher;
        Victim victim;
        bool victimDies, explodes;
    };
    // Neither kind harms the enemy that launched it. Without a launcher the straight shot spares
    // enemies while the homing one kills them, and hostages die from the straight shot only. Where
    // nobody dies, the projectile must not explode either.
    const Case cases[] = {
        {Kind::Straight, Launcher::Victim, Victim::Enemy, false, false},
        {Kind::Straight, Launcher::Other, Victim::Enemy, true, true},
        {Kind::Straight, Launcher::None, Victim::Enemy, false, false},
        {Kind::Homing, Launcher::Victim, Victim::Enemy, false, false},
        {Kind::Homing, Launcher::Other, Victim::Enemy, true, true},
        {Kind::Homing, Launcher::None, Victim::Enemy, true, true},
        {Kind::Straight, Launcher::None, Victim::Player, true, true},
        {Kind::Homing, Launcher::Other, Victim::Player, true, true},
        {Kind::Straight, Launcher::Other, Victim::Hostage, true, true},
        {Kind::Homing, Launcher::Other, Victim::Hostage, false, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        EnemyScene s;
        s.player->GetTransform().SetPosition({-20, 0.2f, 0});
        // Present in every row and off the line of fire, so that a shot from another enemy has a
        // real launcher which can't be hit itself.
        EnnemyController* other =
            s.MakeEnemy("Other", {10, 0, 0}, 0, [](EnnemyController& x) { x.rangeDetectPlayer = 0; });
        EnnemyController* enemy = nullptr;
        Hostage* hostage = nullptr;
        switch (c.victim) {
            case Victim::Enemy:
                enemy =
                    s.MakeEnemy("Victim", {0, 0, 3}, 0, [](EnnemyController& x) { x.rangeDetectPlayer = 0; });
                break;
            case Victim::Player:
                s.player->GetTransform().SetPosition({0, 0.2f, 3});
                break;
            case Victim::Hostage: {
                Entity* h = s.world.CreateEntity("Hostage");
                h->transform.SetPosition({0, 1, 3});
                auto* rb = h->AddComponent<Rigidbody>();
                // A kinematic body isn't moved by gravity, so the hostage stays at the height of
                // the shot.
                rb->isKinematic = true;
                h->AddComponent<BoxCollider>();
                hostage = h->AddComponent<Hostage>();
                break;
            }
        }
        // Launcher::Victim has a meaning only when the victim is an enemy; with any other victim
        // it would give null, the same as None. The table keeps to that.
        EnnemyController* launcher = c.launcher == Launcher::Victim  ? enemy
                                     : c.launcher == Launcher::Other ? other
                                                                     : nullptr;
        auto straight = EnemyScene::ProjectileTemplate<Missile>("Shot", 0, [](Missile& m) { m.speed = 6; });
        auto homing = EnemyScene::ProjectileTemplate<FollowerMissile>("Shot", 0, [](FollowerMissile& m) {
            m.speed = 6;
            // A wait of 100 s is far longer than the run, so the homing missile also flies
            // straight and both kinds meet the victim in the same way.
            m.waitTimeBeforeFollowMin = m.waitTimeBeforeFollowMax = 100;
        });
        s.StartLevel();
        s.Frames(1);
        if (c.kind == Kind::Straight)
            Launch<Missile>(s, straight, {0, 1, 0}, quat(1, 0, 0, 0), launcher);
        else
            Launch<FollowerMissile>(s, homing, {0, 1, 0}, quat(1, 0, 0, 0), launcher);
        // At speed 6 the shot reaches the victim after about half a second and covers 9 units in
        // all. One that was let through is therefore well past z = 5.
        s.Seconds(1.5f);
        // At most one of enemy and hostage is set; when both are null the victim is the player.
        const bool dead = enemy ? enemy->isDie : hostage ? hostage->isDie : s.player->isDie;
        EXPECT_EQ(dead, c.victimDies) << "row " << row;
        const std::vector<Entity*> shots = s.Named("Shot");
        EXPECT_EQ(shots.empty(), c.explodes) << "row " << row;
        if (!shots.empty()) {
            EXPECT_GT(shots[0]->transform.Position().z, 5) << "row " << row << " flies on";
        }
    }
}

// Each seed gives one launch with its own delay. The bounds are checked for each seed, and at the
// end the delays must differ enough to show that they are really drawn at random.
TEST(Missiles, HomingStartsAfterARandomDelayWithinItsBounds) {
    std::set<int> delays;  // in frames
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        // Seeded before the scene is built, so every draw made in it is repeatable and a failing
        // seed can be run again.
        Random::InitState(seed);
        EnemyScene s;
        s.player->GetTransform().SetPosition({-20, 0.2f, 0});
        Entity* beacon = s.world.CreateEntity("Beacon");
        // Ahead and to the right at launch height, so that a turn toward it shows as a growing x.
        beacon->transform.SetPosition({12, 1, 6});
        auto tpl = EnemyScene::ProjectileTemplate<FollowerMissile>("Shot", 0, [](FollowerMissile& m) {
            m.speed = 5;
            m.speedRotation = 4;
            m.waitTimeBeforeFollowMin = 0.5f;
            m.waitTimeBeforeFollowMax = 1.5f;
        });
        auto* m = Launch<FollowerMissile>(s, tpl, {0, 1, 0}, quat(1, 0, 0, 0));
        m->targetToFollow = beacon;
        const double start = s.world.time.time;
        // The limit of 3 s is twice the longest wait. A missile that never starts homing leaves
        // the loop and then fails the upper bound below.
        while (!m->canFollow && s.world.time.time - start < 3) {
            s.Frames(1);
            // Asked again after the frame, because the frame in which homing begins may already
            // have turned the missile.
            if (!m->canFollow) {
                EXPECT_NEAR(m->GetTransform().Forward().z, 1, 1e-6f) << "straight until homing";
            }
        }
        const double delay = s.world.time.time - start;
        EXPECT_GE(delay, 0.5 - 1e-6) << seed;
        // The loop can notice the change only after a whole frame, so the upper bound is one frame
        // wider.
        EXPECT_LE(delay, 1.5 + EnemyScene::kDt) << seed;
        // Rounded to the nearest frame, so that tiny differences in the clock don't count as
        // different delays: 0.7 s gives 21.
        delays.insert(static_cast<int>(delay * 30 + 0.5));
        const float x = m->GetTransform().Position().x;
        s.Seconds(0.5f);
        EXPECT_GT(m->GetTransform().Forward().x, 0.3f) << seed;  // curving toward the beacon
        EXPECT_GT(m->GetTransform().Position().x, x) << seed;
        // Without its target it flies straight on.
        s.world.Destroy(beacon);
        // Lets the destruction take effect before the heading is noted that the missile must then
        // keep.
        s.Frames(1);
        const vec3 f = m->GetTransform().Forward();
        s.Seconds(0.5f);
        EXPECT_NEAR(glm::distance(m->GetTransform().Forward(), f), 0, 1e-5f) << seed;
    }
    EXPECT_GT(delays.size(), 3u);
}

// Each call of Explode adds an effect, but the pieces are released once, by the first call that
// isn't a cut. So {false, false} gives two effects and two pieces, and {true, false} still
// releases both on its second call.
TEST(Missiles, ExplodeReleasesTheDebrisPiecesOnlyWhenNotCut) {
    struct Case {
        std::vector<bool> calls;  // isSlice of each Explode call, in order
        int effects, pieces;
    };
    const Case cases[] = {{{false}, 1, 2}, {{true}, 1, 0}, {{false, false}, 2, 2}, {{true, false}, 2, 2}};
    for (const Case& c : cases) {
        EnemyScene s;
        s.player->GetTransform().SetPosition({-20, 0.2f, 0});
        auto fx = EnemyScene::MarkerTemplate("Boom");
        // The effect gets a rotation of its own, unlike the missile's, so the check below can tell
        // whether it was kept or replaced by the heading of the missile.
        fx->Root()->transform.SetRotation(math::Euler(-90, 0, 0));
        auto tpl = EnemyScene::ProjectileTemplate<Missile>("Shot", 2, [&](Missile& m) {
            m.speed = 3;
            m.explodeFX = Asset<Template>(fx);
        });
        // A yaw of 90 degrees turns the flight from +Z to +X, and the height of 4 keeps it clear
        // of the floor.
        auto* m = Launch<Missile>(s, tpl, {0, 4, 0}, math::Euler(0, 90, 0));
        s.Frames(1);
        // Noted after the frame, since the missile has moved by then and the effects must appear
        // where it explodes.
        const vec3 at = m->GetTransform().Position();
        LogCapture cap;
        // The calls follow each other with no frame between them. The next frame removes the
        // missile, and m must not be used after that.
        for (bool isSlice : c.calls) m->Explode(isSlice);
        s.Frames(1);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0);
        EXPECT_TRUE(s.Named("Shot").empty());
        const std::vector<Entity*> booms = s.Named("Boom");
        ASSERT_EQ(static_cast<int>(booms.size()), c.effects);
        for (Entity* b : booms) {
            EXPECT_NEAR(glm::distance(b->transform.Position(), at), 0, 1e-3f);
            EXPECT_NEAR(glm::distance(b->transform.Forward(), fx->Root()->transform.Forward()), 0, 1e-5f);
        }
        int pieces = 0;
        for (const char* name : {"Piece0", "Piece1"})
            for (Entity* p : s.Named(name)) {
                ++pieces;
                EXPECT_TRUE(p->ActiveSelf());
                // The pieces have to be detached from the missile, or they would be destroyed
                // along with it.
                EXPECT_EQ(p->Parent(), nullptr);
                // Pushed along the missile's flight (+X) by its speed, on a unit mass.
                const vec3 v = p->GetComponent<Rigidbody>()->Velocity();
                EXPECT_NEAR(v.x, 3, 1e-3f);
                EXPECT_NEAR(v.z, 0, 1e-3f);
            }
        EXPECT_EQ(pieces, c.pieces);
    }
}

// The hit itself always ends the missile and shows the effect. Only the debris differs: two pieces
// from a straight missile and none from a homing one, on the floor and on the crate alike.
TEST(Missiles, OnTheFloorOrAPropOnlyTheStraightMissileScattersItsPieces) {
    for (bool homing : {false, true})
        for (const char* tag : {"Ground", "Cuttable"}) {
            EnemyScene s;
            s.player->GetTransform().SetPosition({-20, 0.2f, 0});
            Entity* crate = s.world.CreateEntity("Crate");
            crate->SetTag("Cuttable");
            crate->transform.SetPosition({0, 0.5f, 4});
            crate->AddComponent<BoxCollider>();
            auto fx = EnemyScene::MarkerTemplate("Boom");
            // Straight down onto the floor, or level into the crate.
            const bool floor = std::string(tag) == "Ground";
            // A pitch of 90 degrees points the missile straight down; the identity rotation sends
            // it along +Z toward the crate.
            const quat aim = floor ? math::Euler(90, 0, 0) : quat(1, 0, 0, 0);
            if (homing) {
                auto tpl =
                    EnemyScene::ProjectileTemplate<FollowerMissile>("Shot", 2, [&](FollowerMissile& m) {
                        m.speed = 6;
                        m.explodeFX = Asset<Template>(fx);
                    });
                Launch<FollowerMissile>(s, tpl, {0, 0.6f, 1}, aim);
            } else {
                auto tpl = EnemyScene::ProjectileTemplate<Missile>("Shot", 2, [&](Missile& m) {
                    m.speed = 6;
                    m.explodeFX = Asset<Template>(fx);
                });
                Launch<Missile>(s, tpl, {0, 0.6f, 1}, aim);
            }
            // Long enough for both paths at speed 6: the floor is 0.6 below, about 0.1 s away, and
            // the centre of the crate is 3 ahead, about 0.5 s.
            s.Seconds(1);
            const std::string what = std::string(homing ? "homing" : "straight") + " on " + tag;
            EXPECT_TRUE(s.Named("Shot").empty()) << what;
            EXPECT_GE(s.Named("Boom").size(), 1u) << what;
            EXPECT_EQ(s.Named("Piece0").size() + s.Named("Piece1").size(), homing ? 0u : 2u) << what;
        }
}

// Follows one throw through its two phases: a level flight in which the object turns, then after
// timeToFall a free fall that ends on the floor.
TEST(Missiles, ThrownObjectTumblesForwardThenFallsAndBurstsOnTheFloor) {
    EnemyScene s;
    s.player->GetTransform().SetPosition({-20, 0.2f, 0});
    auto tpl = EnemyScene::ProjectileTemplate<Missile>("Thrown", 0, [](Missile& m) {
        m.isThrowingObject = true;
        m.speed = 4;
        m.timeToFall = 1.2f;
        m.dir = {0, 0, 1};
        m.speedRot = 90;
    });
    auto* body = tpl->Root()->GetComponent<Rigidbody>();
    body->isKinematic = false;
    body->useGravity = true;
    // Gravity is on from the start but has no effect while everything is frozen, which is why the
    // height stays at 2 until the fall begins.
    body->SetConstraints(RigidbodyConstraints::FreezeAll);
    auto* m = Launch<Missile>(s, tpl, {0, 2, 0}, math::Euler(0, 90, 0));
    s.Frames(1);
    // The direction of the throw is remembered from the launch. The object turns in flight, so its
    // current forward can't be used to steer it.
    EXPECT_NEAR(glm::distance(m->forwardForThrowingObj, vec3(1, 0, 0)), 0, 1e-5f);
    const quat launched = m->GetTransform().Rotation();
    const double start = m->timeLaunch;
    s.Seconds(0.5f);
    const Transform& t = m->GetTransform();
    EXPECT_FALSE(m->isFall);
    EXPECT_NEAR(t.Position().y, 2, 1e-4f);
    // At speed 4, half a second covers about 2 units; 1.5 leaves room for the start.
    EXPECT_GT(t.Position().x, 1.5f);
    EXPECT_GT(math::Angle(t.Rotation(), launched), 10);  // tumbling
    // Opened before the fall, so that it catches the message logged on hitting the floor.
    LogCapture cap;
    s.Until([&] { return m->isFall; }, 2);
    ASSERT_TRUE(m->isFall);
    EXPECT_NEAR(s.world.time.time - start, 1.2, 0.021);  // checked every physics step
    auto* rb = m->GetEntity()->GetComponent<Rigidbody>();
    // The change to falling frees the body and makes its collider solid, so gravity can take it
    // down and it can strike the floor. It keeps its forward speed of 4.
    EXPECT_EQ(rb->Constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(m->GetEntity()->GetComponent<Collider>()->isTrigger);
    EXPECT_NEAR(rb->Velocity().x, 4, 0.05f);
    s.Until([&] { return s.Named("Thrown").empty(); }, 3);
    EXPECT_TRUE(s.Named("Thrown").empty());
    // The line names the object and the ground it hit, which ties its end to the impact and not to
    // a time limit.
    EXPECT_TRUE(cap.Contains("la aaaa Thrown tttttt Ground"));
}

}  // namespace
}  // namespace game
