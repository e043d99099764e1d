/*
 * Gives an enemy a blade that copies the pose of its hand bone, then checks the blade in the hand,
 * after the hand is destroyed, and when it touches something. ArmedEnemy builds the same setup for
 * each test, and the frames that a test runs drive the following and the drop. Destroying the hand
 * takes effect over two frames, and the tests depend on that timing. The touch test skips the
 * physics contact and calls the trigger handler itself, so each outcome comes from the collider
 * passed in.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/MeshCollider.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// Plain pointers into the scene's world, which owns the objects. They end with the scene, or
// sooner when a test destroys the hand or the weapon component removes itself.
struct Armed {
    EnnemyController* enemy;
    Entity* hand;
    WeaponFollowPosAndRot* weapon;
};

Armed ArmedEnemy(EnemyScene& s, const std::string& name, const vec3& at) {
    EnnemyController* e = s.MakeEnemy(name, at, 0, [](EnnemyController& x) { x.rangeDetectPlayer = 0; });
    e->anim->SetEnabled(false);  // the hand moves only when the enemy does
    Entity* hand = e->GetEntity()->Find("Body/ArmR/HandR");
    // The blade hangs under the enemy's root and not under the hand, so matching the hand's pose
    // has to come from the follow component.
    Entity* blade = s.world.CreateEntity(name + "Blade", e->GetEntity());
    blade->AddComponent<MeshFilter>()->mesh = Asset<Mesh>("cube");
    auto* trigger = blade->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    auto* w = blade->AddComponent<WeaponFollowPosAndRot>();
    w->target = hand;
    w->power = 4;
    e->weaponMesh = blade;
    return {e, hand, w};
}

TEST(WeaponFollowPosAndRot, StaysInTheHandAndDropsOnceTheHandIsGone) {
    EnemyScene s;
    Armed a = ArmedEnemy(s, "Enemy", {0, 0, 5});
    s.Frames(1);
    // ArmedEnemy leaves this field unset; the weapon has filled it in by the end of the first
    // frame.
    EXPECT_EQ(a.weapon->enemy.Get(), a.enemy);
    a.enemy->GetTransform().SetRotation(math::Euler(0, 70, 0));
    s.Frames(1);
    Entity* blade = a.weapon->GetEntity();
    EXPECT_NEAR(glm::distance(blade->transform.Position(), a.hand->transform.Position()), 0, 1e-5f);
    EXPECT_NEAR(math::Angle(blade->transform.Rotation(), a.hand->transform.Rotation()), 0, 0.01f);

    s.world.Destroy(a.hand);
    s.Frames(1);
    // The frame right after Destroy still leaves the component in place; the drop comes one frame
    // later.
    EXPECT_NE(blade->GetComponent<WeaponFollowPosAndRot>(), nullptr);
    s.Frames(1);  // the next frame finds the hand gone
    EXPECT_EQ(blade->GetComponent<WeaponFollowPosAndRot>(), nullptr);
    // ArmedEnemy adds neither a Rigidbody nor a MeshCollider, so both come from the drop.
    auto* rb = blade->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_TRUE(rb->interpolate);
    ASSERT_NE(blade->GetComponent<MeshCollider>(), nullptr);
    EXPECT_TRUE(blade->GetComponent<MeshCollider>()->convex);
}

TEST(WeaponFollowPosAndRot, ADroppedWeaponKeepsOneBodyWhenItsEnemyDroppedItFirst) {
    EnemyScene s;
    Armed a = ArmedEnemy(s, "Enemy", {0, 0, 5});
    // Fetched early because the weapon component is gone by the end, while the blade itself
    // outlives its enemy.
    Entity* blade = a.weapon->GetEntity();
    s.Frames(1);
    LogCapture cap;
    s.world.Destroy(a.enemy->GetEntity());  // a cut: the enemy drops it, then its hand is gone
    s.Frames(2);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0) << (cap.lines.empty() ? "" : cap.lines.front().text);
    // Counts instead of a presence check: the enemy's drop and the lost hand both act on this
    // blade, and a second body or collider would show here as 2.
    EXPECT_EQ(blade->GetComponents<Rigidbody>().size(), 1u);
    EXPECT_EQ(blade->GetComponents<MeshCollider>().size(), 1u);
    EXPECT_EQ(blade->GetComponent<WeaponFollowPosAndRot>(), nullptr);
}

TEST(WeaponFollowPosAndRot, TouchRules) {
    enum class Other { Player, PlayerOfDeadEnemy, OwnBone, ForeignBone, StaticProp, AfterHandLost };
    struct Case {
        Other other;
        bool playerDies, pushed;
    };
    // Fields are the thing touched, whether the player dies and whether the touched body is
    // pushed. A dead enemy's blade still pushes the player but no longer kills.
    const Case cases[] = {{Other::Player, true, true},       {Other::PlayerOfDeadEnemy, false, true},
                          {Other::OwnBone, false, false},    {Other::ForeignBone, false, true},
                          {Other::StaticProp, false, false}, {Other::AfterHandLost, false, false}};
    for (const Case& c : cases) {
        EnemyScene s;
        Armed a = ArmedEnemy(s, "Enemy", {0, 0, 5});
        Armed b = ArmedEnemy(s, "Other", {3, 0, 5});
        s.player->GetTransform().SetPosition(
            {1.8f, 0.2f, 5});  // out of the blade's reach: touches are made by hand
        Entity* prop = s.world.CreateEntity("Prop");
        prop->AddComponent<BoxCollider>();
        s.Frames(1);
        Collider* touched = nullptr;
        switch (c.other) {
            case Other::PlayerOfDeadEnemy:
                a.enemy->isDie = true;
                [[fallthrough]];
            case Other::Player:
                touched = s.player->GetEntity()->GetComponent<Collider>();
                break;
            case Other::OwnBone:
                touched = a.enemy->GetEntity()->Find("Body")->GetComponent<Collider>();
                break;
            case Other::ForeignBone:
                touched = b.enemy->GetEntity()->Find("Body")->GetComponent<Collider>();
                break;
            case Other::StaticProp:
                touched = prop->GetComponent<Collider>();
                break;
            case Other::AfterHandLost:
                // A single frame on purpose: the hand is gone but the weapon component still
                // exists, so the handler can be called. After a second frame the component would
                // have been removed and the pointer would dangle.
                s.world.Destroy(a.hand);
                s.Frames(1);
                touched = s.player->GetEntity()->GetComponent<Collider>();
                break;
        }
        // The prop has no Rigidbody, so this is null and its speed counts as 0.
        Rigidbody* body = touched->GetEntity()->GetComponent<Rigidbody>();
        if (body) body->isKinematic = false;  // a bone hit after its enemy fell
        a.weapon->OnTriggerEnter(touched);
        const int index = static_cast<int>(c.other);
        EXPECT_EQ(s.player->isDie, c.playerDies) << index;
        // Read with no frame in between, so gravity and damping have not yet changed the speed the
        // touch gave.
        const float speed = body ? glm::length(body->Velocity()) : 0;
        // The limit of 1 lies between a body at rest, 0, and a pushed one, 4.
        EXPECT_EQ(speed > 1, c.pushed) << index;
        if (c.pushed) {
            // Away from the weapon, by its power over the body's unit mass.
            const vec3 away =
                touched->GetEntity()->transform.Position() - a.weapon->GetTransform().Position();
            EXPECT_GT(glm::dot(body->Velocity(), away), 0) << index;
            EXPECT_NEAR(speed, 4, 1e-3f) << index;
        }
    }
}

}  // namespace
}  // namespace game
