// Traps, fire floors, kill zones and floor buttons, in the small enemy scene: contacts are
// delivered by calling the handlers with the colliders concerned, except where the physics path
// itself is the point (a fall into a kill zone).

#include <gtest/gtest.h>

#include "engine/animation/Tween.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/ButtonActivate.h"
#include "game/level/FireFloor.h"
#include "game/level/KillZon.h"
#include "game/level/Trap.h"
#include "game/stage/GameDate.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// The collider on the enemy's own entity, as opposed to the one on its "Body" child that BoneOf
// returns.
Collider* BodyOf(EnnemyController* e) { return e->GetEntity()->GetComponent<Collider>(); }
// A ragdoll bone's collider: what still touches things once the enemy has died.
Collider* BoneOf(EnnemyController* e) { return e->GetEntity()->Find("Body")->GetComponent<Collider>(); }
Collider* PlayerBody(EnemyScene& s) { return s.player->GetEntity()->GetComponent<Collider>(); }

// Builds a trigger trap at `at` that moves by `offset` when activated; the offset is relative, not
// a target position. A spike trap impales what touches it and a spike ball knocks it away. Run a
// frame before using the trap: the tests rely on originalPos only after that.
Trap* MakeTrap(EnemyScene& s, vec3 at, vec3 offset, bool spikeTrap, bool spikeBall = false) {
    Entity* e = s.world.CreateEntity("Trap");
    e->transform.SetPosition(at);
    auto* box = e->AddComponent<BoxCollider>();
    box->isTrigger = true;
    auto* trap = e->AddComponent<Trap>();
    trap->spikeTrap = spikeTrap;
    trap->spikeBall = spikeBall;
    trap->posToGo = offset;
    trap->speedToMove = 0.5f;
    return trap;
}

TEST(Traps, SpikeTrapImpalesEachEnemyOnceAndKillsOnlyTheLiving) {
    struct Case {
        const char* name;
        bool deadBefore;
        int touches;
    };
    const Case cases[] = {{"living, touched once", false, 1},
                          {"living, touched twice", false, 2},
                          {"dead enemy lands on it", true, 1},
                          {"dead enemy, touched twice", true, 2}};
    for (const Case& c : cases) {
        EnemyScene s;
        EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 5});
        // The trap stands 15 units from the enemy, so the only contacts are the ones the test
        // delivers by hand.
        Trap* trap = MakeTrap(s, {0, 0, 20}, vec3(0), true);
        s.Frames(1);
        if (c.deadBefore) e->DieNotWithSlice();
        // Read after the early death, so a kill counted by DieNotWithSlice itself is not blamed on
        // the trap.
        const int killsBefore = s.player->nbrKill;
        // The first touch comes through the enemy's own collider and a repeat through a bone. Two
        // different colliders must still be recognised as the same enemy, or it would be listed
        // twice.
        for (int i = 0; i < c.touches; ++i) trap->OnTriggerEnter(i == 0 ? BodyOf(e) : BoneOf(e));
        EXPECT_TRUE(e->isDie) << c.name;
        EXPECT_EQ(s.player->nbrKill, killsBefore + (c.deadBefore ? 0 : 1)) << c.name;
        ASSERT_EQ(trap->listEnnemyTouch.size(), 1u) << c.name;
        EXPECT_EQ(e->GetEntity()->Parent(), trap->GetEntity()) << c.name;
        const auto bodies = EnemyScene::Bodies(e);
        // Stops the test before the second body is read below when the enemy has fewer than two.
        ASSERT_GE(bodies.size(), 2u) << c.name;
        // Impaling pins a ragdoll body: it becomes kinematic and its Y position and X rotation are
        // frozen, so the corpse stays on the spikes.
        EXPECT_TRUE(bodies[1]->isKinematic) << c.name;
        EXPECT_TRUE(bodies[1]->freezePositionY && bodies[1]->freezeRotationX) << c.name;
    }
}

TEST(Traps, AButtonMovesATrapOnlyWhenItHasAnOffset) {
    struct Case {
        vec3 at, offset;
        bool moves;
    };
    // The trap at the world origin is the one a test on the absolute position would miss.
    const Case cases[] = {{vec3(0), vec3(0, 0, 3), true},
                          {vec3(5, 0, 0), vec3(0, 0, 3), true},
                          {vec3(5, 0, 0), vec3(0), false},
                          {vec3(0), vec3(0), false}};
    for (const Case& c : cases) {
        EnemyScene s;
        Trap* trap = MakeTrap(s, c.at, c.offset, true);
        s.Frames(1);
        EXPECT_EQ(trap->originalPos, c.at);
        trap->Activate();
        s.Frames(30);  // 1 s: the move lasts 0.5 s of real time
        const vec3 end = trap->GetTransform().Position();
        // With no offset the target equals the start, so this holds for the still traps too.
        // Moves() is what tells the two kinds apart.
        EXPECT_LT(glm::distance(end, c.at + c.offset), 1e-4f) << c.at.x << " " << c.offset.z;
        EXPECT_EQ(trap->Moves(), c.moves);
    }
}

TEST(Traps, AnImpaledEnemyTravelsWithItsTrapAndIsReleasedWhenTheTrapGoes) {
    EnemyScene s;
    EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 5});
    Trap* trap = MakeTrap(s, {0, 0, 20}, {0, 0, 4}, true);
    s.Frames(1);
    trap->OnTriggerEnter(BodyOf(e));
    trap->Activate();
    s.Frames(30);
    // The enemy became a child of the trap when it was impaled, so the trap's move from z = 20 to
    // 24 takes it from z = 5 to 9.
    EXPECT_NEAR(e->GetTransform().Position().z, 9, 1e-3f);  // carried 4 along
    // The enemy has to be unparented for it to outlive the trap's entity, and its body freed again
    // so that the ragdoll can fall.
    s.world.Destroy(trap->GetEntity());
    s.Frames(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetEntity()->Parent(), nullptr);
    Rigidbody* first = e->GetEntity()->GetComponentInChildren<Rigidbody>(true);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isKinematic);
    EXPECT_FALSE(first->freezePositionY);
}

TEST(Traps, SpikeBallPushesTheLivingAndIgnoresTheDeadAndThePlayer) {
    EnemyScene s;
    EnnemyController* living = s.MakeEnemy("Living", {2, 0, 5});
    EnnemyController* dead = s.MakeEnemy("Dead", {-2, 0, 5});
    Trap* ball = MakeTrap(s, {0, 0, 20}, vec3(0), false, true);
    ball->GetTransform().SetPosition({0, 0, 20});
    s.Frames(1);
    ball->GetTransform().SetPosition({0, 0, 5});  // between the two, once out of the physics' way
    dead->DieNotWithSlice();
    // Taken after the first enemy's death, so the two touches that follow must leave it exactly as
    // it is.
    const int kills = s.player->nbrKill;
    ball->OnTriggerEnter(BoneOf(dead));
    ball->OnTriggerEnter(PlayerBody(s));
    EXPECT_EQ(s.player->nbrKill, kills);
    EXPECT_FALSE(s.player->isDie);
    EXPECT_EQ(dead->GetEntity()->Parent(), nullptr);
    ball->OnTriggerEnter(BodyOf(living));
    EXPECT_TRUE(living->isDie);
    EXPECT_EQ(s.player->nbrKill, kills + 1);
    // The ball keeps no record of whom it hit; only impaled enemies are listed and parented.
    EXPECT_TRUE(ball->listEnnemyTouch.empty());
    // The push acts on the ragdoll's bodies, so a few frames have to pass before the bone has
    // moved. The ball is at x = 0 and the enemy at x = 2, which makes +X the way out.
    s.Frames(3);
    // Knocked away from the ball: +X, the side it stood on.
    EXPECT_GT(living->GetEntity()->Find("Body")->transform.Position().x, 2.05f);
}

// Builds a trigger floor that burns for timeFire seconds of scaled time.
FireFloor* MakeFire(EnemyScene& s, vec3 at, float timeFire) {
    Entity* e = s.world.CreateEntity("FireFloor");
    e->transform.SetPosition(at);
    auto* box = e->AddComponent<BoxCollider>();
    box->isTrigger = true;
    auto* fire = e->AddComponent<FireFloor>();
    fire->timeFire = timeFire;
    return fire;
}

TEST(FireFloors, BurnTheLivingOnceWhileBurningAndGrowIn) {
    struct Case {
        const char* name;
        float touchAfter;  // seconds of scaled time after the floor appears
        bool burns;
    };
    // The floor burns for 2 s, so 1.8 and 2.2 fall on either side of the moment it goes out.
    const Case cases[] = {{"at once", 0, true}, {"just before the fire goes out", 1.8f, true},
                          {"after the fire went out", 2.2f, false}};
    for (const Case& c : cases) {
        EnemyScene s;
        EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 8});
        FireFloor* fire = MakeFire(s, {0, 0, 4}, 2);
        s.Frames(1);
        s.Seconds(c.touchAfter);
        const int kills = s.player->nbrKill;
        fire->OnTriggerEnter(BodyOf(e));
        fire->OnTriggerEnter(BoneOf(e));
        // Called by hand to stand for a physics step with both colliders inside. The kill count
        // below must still have gone up by one at most.
        fire->FixedUpdate();  // staying inside changes nothing for the dead
        EXPECT_EQ(e->isDie, c.burns) << c.name;
        EXPECT_EQ(s.player->nbrKill, kills + (c.burns ? 1 : 0)) << c.name;
        fire->OnTriggerEnter(PlayerBody(s));
        EXPECT_EQ(s.player->isDie, c.burns) << c.name;
        EXPECT_EQ(fire->Burning(), c.burns) << c.name;
    }
    EnemyScene s;
    FireFloor* fire = MakeFire(s, {0, 0, 4}, 2);
    s.Frames(20);
    const vec3 scale = fire->GetTransform().LocalScale();
    // The size is checked as a range from 1 to 1.7 after 20 frames, with x equal to y, so the test
    // does not fix the exact scale the floor grows to.
    EXPECT_GE(scale.x, 1 - 1e-4f);
    EXPECT_LE(scale.x, 1.7f + 1e-4f);
    EXPECT_FLOAT_EQ(scale.x, scale.y);
}

TEST(FireFloors, APlayerStandingInTheFireWhenItGoesOutSurvives) {
    EnemyScene s;
    FireFloor* fire = MakeFire(s, {0, 0, 0}, 1);
    s.Frames(1);
    // Inside while not killable (a hit already on its way), still inside when the fire goes out.
    s.player->isDie = true;
    fire->OnTriggerEnter(PlayerBody(s));
    // The fire lasts 1 s, so it is out by now, and the player becomes killable again only
    // afterwards. Having been noted as inside must not be enough to kill without a fire.
    s.Seconds(1.2f);
    s.player->isDie = false;
    s.Frames(10);
    EXPECT_FALSE(s.player->isDie);
    EXPECT_FALSE(fire->Burning());
    // The trigger goes with the fire, so nothing can enter the floor any more.
    EXPECT_EQ(fire->GetEntity()->GetComponent<BoxCollider>(), nullptr);
}

TEST(FireFloors, ACharacterStayingInsideIsBurntOnTheNextStep) {
    EnemyScene s;
    FireFloor* fire = MakeFire(s, {0, 0, 0}, 5);
    s.Frames(1);
    s.player->isDie = true;
    fire->OnTriggerEnter(PlayerBody(s));
    // Killable again, but the test sends no second entry. The floor has to remember who is inside
    // and try again on a later step.
    s.player->isDie = false;
    s.Frames(1);
    EXPECT_TRUE(s.player->isDie);
}

TEST(KillZones, APlayerWhoFallsOffTheGroundDiesInTheZoneBelow) {
    EnemyScene s;
    Entity* zone = s.world.CreateEntity("KillZone");
    zone->transform.SetPosition({0, -6, 0});
    // Wide enough to lie under x = 35, beyond the ground's edge, where the player is dropped.
    zone->transform.SetLocalScale({200, 2, 200});
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<KillZon>();
    s.Frames(1);
    // Past the ground's edge (it spans -30..30), falling.
    s.player->GetTransform().SetPosition({35, 0, 0});
    // The test switches gravity on itself, since without a fall the player would never reach the
    // zone at y = -6.
    s.player->GetEntity()->GetComponent<Rigidbody>()->useGravity = true;
    // Ends as soon as the player dies and gives up at its limit, so the expectation after it is
    // what decides the test.
    s.Until([&] { return s.player->isDie; }, 3);
    EXPECT_TRUE(s.player->isDie);
}

TEST(KillZones, AnEnemyInTheZoneDiesOnceWhateverTouchesIt) {
    EnemyScene s;
    Entity* zone = s.world.CreateEntity("KillZone");
    zone->transform.SetPosition({0, -6, 0});
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    auto* kill = zone->AddComponent<KillZon>();
    EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 5});
    s.Frames(1);
    kill->OnTriggerEnter(BodyOf(e));
    kill->OnTriggerEnter(BoneOf(e));
    // Body, bone and a step spent inside are three separate ways to report the same enemy, and
    // together they may count one kill.
    kill->FixedUpdate();
    s.Frames(2);
    EXPECT_TRUE(e->isDie);
    EXPECT_EQ(s.player->nbrKill, 1);
    EXPECT_FALSE(s.player->isDie);
}

// ---------------------------------------------------------------- buttons

ButtonActivate* MakeButton(EnemyScene& s, const std::function<void(ButtonActivate&)>& setup) {
    Entity* e = s.world.CreateEntity("Button");
    e->transform.SetPosition({0, 0, 3});
    e->AddComponent<BoxCollider>()->isTrigger = true;
    auto* b = e->AddComponent<ButtonActivate>();
    b->forcePunchScaleTouch = 0.3f;
    // The test chooses the button's mode here, before any frame has run, so the component starts
    // with its final settings.
    setup(*b);
    return b;
}

TEST(Buttons, OnlyThePlayersOwnColliderPresses) {
    EnemyScene s;
    Trap* trap = MakeTrap(s, {0, 0, 8}, {0, 0, 2}, true);
    ButtonActivate* b = MakeButton(s, [&](ButtonActivate& x) { x.trapToActivate = trap; });
    // The hand is a child of the player with a trigger of its own. A button that only asked
    // whether a collider belongs to the player's hierarchy would take it for a press.
    Entity* hand = s.world.CreateEntity("Hand", s.player->GetEntity());
    auto* edge = hand->AddComponent<BoxCollider>();
    edge->isTrigger = true;
    s.Frames(1);
    b->OnTriggerEnter(edge);
    EXPECT_FALSE(b->buttonTouch);
    b->OnTriggerEnter(PlayerBody(s));
    EXPECT_TRUE(b->buttonTouch);
    s.Frames(30);
    EXPECT_NEAR(trap->GetTransform().Position().z, 10, 1e-3f);
    // Used: a second press does nothing.
    trap->GetTransform().SetPosition({0, 0, 8});
    b->OnTriggerEnter(PlayerBody(s));
    // The same wait carried the trap from 8 to 10 after the first press, so finding it still at 8
    // shows that no second move began.
    s.Frames(30);
    EXPECT_NEAR(trap->GetTransform().Position().z, 8, 1e-3f);
}

TEST(Buttons, TheFeverButtonWaitsWhileFeverRunsAndIsUsedUpAfterwards) {
    EnemyScene s;
    ButtonActivate* b = MakeButton(s, [](ButtonActivate& x) { x.activateFeverMode = true; });
    // The reference turns false once the entity is destroyed, which a plain pointer could not
    // show.
    Ref<Entity> button = b->GetEntity();
    s.Frames(1);
    s.player->feverMode = true;
    b->OnTriggerEnter(PlayerBody(s));
    s.Frames(1);
    EXPECT_TRUE(button);
    s.player->feverMode = false;
    // The first press came during fever and left the button in place, so this one still works: it
    // starts fever, and the button is gone a frame later.
    b->OnTriggerEnter(PlayerBody(s));
    EXPECT_TRUE(s.player->feverMode);
    s.Frames(1);
    EXPECT_FALSE(button);
}

TEST(Buttons, AJumpPadsImpulseDoesNotDependOnTheSpeedBefore) {
    std::vector<vec3> after;
    for (vec3 before : {vec3(0), vec3(0, -8, 3), vec3(5, 2, -4)}) {
        EnemyScene s;
        ButtonActivate* b = MakeButton(s, [](ButtonActivate& x) {
            x.jumpPlatform = true;
            x.forceJumpUp = 6;
            x.forceJumpFwd = 4;
        });
        s.Frames(1);
        auto* rb = s.player->GetEntity()->GetComponent<Rigidbody>();
        rb->SetVelocity(before);
        b->OnTriggerEnter(PlayerBody(s));
        after.push_back(rb->Velocity());
        // The second press must give the same velocity again, not the sum of the two, which would
        // be (0, 12, 8).
        b->OnTriggerEnter(PlayerBody(s));  // it fires on every entry
        EXPECT_LT(glm::distance(rb->Velocity(), after.back()), 1e-4f);
    }
    // The old velocity is replaced, not added to. Starting from (0, -8, 3), a plain addition would
    // end at (0, -2, 7) and the pad would fail to lift a falling player.
    for (const vec3& v : after) EXPECT_LT(glm::distance(v, vec3(0, 6, 4)), 1e-4f);
}

TEST(Buttons, ModesAreTriedInOrderAndTheFirstThatAppliesActs) {
    struct Case {
        const char* name;
        bool fever, jump, sonic, portal, alreadySonic;
        bool expectFever, expectSonic, expectTeleport, expectJump;
    };
    // Each row leaves the later modes switched on, so the order of the checks alone decides the
    // outcome: fever, jump, sonic, portal. In the fourth row sonic is already running and is
    // passed over. Its expected value is true because the test set it, not because the button did.
    const Case cases[] = {
        {"fever before everything", true, true, true, true, false, true, false, false, false},
        {"jump before sonic", false, true, true, true, false, false, false, false, true},
        {"sonic before portal", false, false, true, true, false, false, true, false, false},
        {"sonic running: the portal acts", false, false, true, true, true, false, true, true, false},
        {"portal", false, false, false, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        EnemyScene s;
        Entity* to = s.world.CreateEntity("Destination");
        to->transform.SetPosition({7, 0, 7});
        ButtonActivate* b = MakeButton(s, [&](ButtonActivate& x) {
            x.activateFeverMode = c.fever;
            x.jumpPlatform = c.jump;
            x.accelerateMode = c.sonic;
            x.portalMode = c.portal;
            // The jump force and the destination are set in every row, so a mode that acts when it
            // should not shows up in the player's velocity or position.
            x.forceJumpUp = 5;
            x.posToTp = to;
        });
        s.Frames(1);
        // Set after the first frame and just before the press, so the button finds sonic already
        // running in the one row that asks for it.
        s.player->sonicMode = c.alreadySonic;
        b->OnTriggerEnter(PlayerBody(s));
        auto* rb = s.player->GetEntity()->GetComponent<Rigidbody>();
        EXPECT_EQ(s.player->feverMode, c.expectFever) << c.name;
        EXPECT_EQ(s.player->sonicMode, c.expectSonic) << c.name;
        EXPECT_EQ(glm::distance(s.player->GetTransform().Position(), vec3(7, 0, 7)) < 1e-4f, c.expectTeleport) << c.name;
        EXPECT_EQ(rb->Velocity().y > 1, c.expectJump) << c.name;
    }
}

TEST(Buttons, APortalSwitchesItsDestinationButtonOffForASecond) {
    EnemyScene s;
    Entity* to = s.world.CreateEntity("Destination");
    to->transform.SetPosition({7, 0, 7});
    Entity* other = s.world.CreateEntity("OtherButton");
    ButtonActivate* b = MakeButton(s, [&](ButtonActivate& x) {
        x.portalMode = true;
        x.posToTp = to;
        x.buttonToDesactivate = other;
    });
    s.Frames(1);
    b->OnTriggerEnter(PlayerBody(s));
    // Switched off within the press itself, before any frame runs, so a player who has just
    // arrived cannot set it off. It comes back by itself after a second.
    EXPECT_FALSE(other->ActiveSelf());
    s.Seconds(1.1f);
    EXPECT_TRUE(other->ActiveSelf());
}

TEST(Buttons, OverlappingPunchesEndAtTheRestingScale) {
    EnemyScene s;
    // Jump mode is used because it fires on every entry; a button that is used up by its first
    // press could not start overlapping punches.
    ButtonActivate* b = MakeButton(s, [](ButtonActivate& x) { x.jumpPlatform = true; });
    // Set before the first frame, so 1.5 is the resting scale the button starts with.
    b->GetTransform().SetLocalScale(vec3(1.5f));
    s.Frames(1);
    // Presses are 4 frames apart, about 0.13 s, so each new punch starts while the last one still
    // has the scale displaced. Taking that displaced scale as the resting one would let the button
    // drift away from 1.5.
    for (int i = 0; i < 4; ++i) {
        b->OnTriggerEnter(PlayerBody(s));
        s.Frames(4);  // well inside the 0.5 s punch
    }
    s.Frames(30);
    EXPECT_LT(glm::distance(b->GetTransform().LocalScale(), vec3(1.5f)), 1e-4f);
}

}  // namespace
}  // namespace game
