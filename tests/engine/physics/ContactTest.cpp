/*
 * Checks which contact callbacks reach which components, how often and with what data, for
 * triggers, solid collisions, compound bodies and layer filters. ContactLog components write each
 * call down as text such as "enter Ground", naming the other entity, and the tests step the world
 * and then compare the lists, so a repeated call fails like a missing one. Both sides of a pair
 * are told. The Destroyer component covers entities that vanish while contacts are being reported,
 * and the layer tests change the shared ProjectSettings, which live objects must follow too.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

TEST_F(PhysicsTest, TriggerReportsEnterOnceAndLeaveOnce) {
    Entity* zone = Box("Zone", vec3(0, 0, 0), vec3(4, 1, 4));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Entity* ball = Sphere("Ball", vec3(0, 3, 0));
    auto* ballLog = ball->AddComponent<ContactLog>();
    // Counts the steps that end with the ball's centre within the zone's height, -0.5 to 0.5. Only
    // if it stays inside for several steps does a single enter show that the call is not repeated.
    int insideSteps = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        const float y = ball->transform.Position().y;
        if (y < 0.5f && y > -0.5f) ++insideSteps;
    }
    ASSERT_LT(ball->transform.Position().y, -5);  // fell through: a trigger holds nothing
    EXPECT_GT(insideSteps, 2);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger-enter Ball", "trigger-exit Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"trigger-enter Zone", "trigger-exit Zone"}));
}

TEST_F(PhysicsTest, CollisionBeginsOncePerPairUntilItSeparates) {
    Entity* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactLog>();
    Entity* box = Box("Box", vec3(0, 1, 0), vec3(1), true);
    auto* boxLog = box->AddComponent<ContactLog>();
    Steps(150);  // lands, rests and goes to sleep
    // No exit may be listed here: a box that falls asleep on the ground still touches it, and only
    // the lift below ends the pair.
    EXPECT_EQ(boxLog->events, std::vector<std::string>{"enter Ground"});
    EXPECT_EQ(groundLog->events, std::vector<std::string>{"enter Box"});
    box->transform.SetPosition(vec3(0, 3, 0));  // lifted: the pair separates
    Steps(100);
    EXPECT_EQ(boxLog->events, (std::vector<std::string>{"enter Ground", "exit Ground", "enter Ground"}));
    EXPECT_EQ(groundLog->Count("exit Box"), 1);
}

TEST_F(PhysicsTest, CollisionCarriesContactsAndRelativeVelocity) {
    Ground()->AddComponent<ContactLog>();
    Entity* box = Box("Box", vec3(0, 2, 0), vec3(1), true);
    auto* log = box->AddComponent<ContactLog>();
    Steps(60);
    ASSERT_EQ(log->enters.size(), 1u);
    const Collision& c = log->enters[0];
    EXPECT_EQ(c.entity->Name(), "Ground");
    // The ground has no Rigidbody, so the box is told of a collider and an entity but a null body.
    EXPECT_EQ(c.rigidbody.Get(), nullptr);
    EXPECT_EQ(c.collider->GetEntity()->Name(), "Ground");
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // from the ground toward the box
        EXPECT_NEAR(p.point.y, 0, 0.05f);
        EXPECT_EQ(p.thisCollider.Get(), box->GetComponent<BoxCollider>());
    }
    // Falling 1.5 units gives about 5.4 units per second; the ground is still.
    EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.3f);
    // The ground hears of the same contact from its own side: normal and relative velocity change
    // sign, and the rigidbody is the box's.
    const auto& groundSide = world.Find("Ground")->GetComponent<ContactLog>()->enters.at(0);
    EXPECT_NEAR(groundSide.relativeVelocity.y, -c.relativeVelocity.y, 1e-5f);
    EXPECT_NEAR(groundSide.contacts.at(0).normal.y, -1, 1e-3f);
    EXPECT_EQ(groundSide.rigidbody.Get(), box->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, ChildColliderContactsReachTheBodyEntity) {
    auto* groundLog = Ground()->AddComponent<ContactLog>();
    Entity* body = world.CreateEntity("Body");
    body->transform.SetPosition(vec3(0, 2, 0));
    auto* rb = body->AddComponent<Rigidbody>();
    auto* bodyLog = body->AddComponent<ContactLog>();
    // The position is in world space even with a parent, so the part sits right at the body's
    // origin. This is why the body itself comes to rest at 0.5.
    Entity* part = Box("Part", vec3(0, 2, 0), vec3(1), false, 0, body);
    auto* partLog = part->AddComponent<ContactLog>();
    Steps(80);
    // The same contact goes to the entity with the body and to the child that owns the collider,
    // once each.
    EXPECT_EQ(bodyLog->events, std::vector<std::string>{"enter Ground"});
    EXPECT_EQ(partLog->events, std::vector<std::string>{"enter Ground"});
    ASSERT_EQ(groundLog->enters.size(), 1u);
    // Seen from the ground, the entity is the child that was touched, while the rigidbody is the
    // one above it.
    EXPECT_EQ(groundLog->enters[0].entity.Get(), part);
    EXPECT_EQ(groundLog->enters[0].rigidbody.Get(), rb);
    EXPECT_NEAR(body->transform.Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, LayerMatrixFiltersContacts) {
    struct Case {
        int bodyLayer, groundLayer;
        bool collide;
    };
    // Layers 13 and 0 are kept apart below, and so are 15 and 8. The case of 13 on 9 shows that a
    // pair switched off leaves the other pairs of its layers alone.
    const Case cases[] = {{0, 0, true}, {13, 0, false}, {13, 9, true}, {15, 8, false}, {9, 9, true}};
    for (const Case& c : cases) {
        // A fresh world for each case, so no object or contact carries over from the one before.
        World w;
        w.time.fixedDeltaTime = kStep;
        ProjectSettings::Get().SetLayersCollide(13, 0, false);
        ProjectSettings::Get().SetLayersCollide(15, 8, false);
        Entity* ground = w.CreateEntity("Ground");
        ground->SetLayer(c.groundLayer);
        ground->transform.SetPosition(vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = vec3(10, 1, 10);
        auto* log = ground->AddComponent<ContactLog>();
        Entity* box = w.CreateEntity("Box");
        box->SetLayer(c.bodyLayer);
        box->transform.SetPosition(vec3(0, 1, 0));
        box->AddComponent<BoxCollider>();
        box->AddComponent<Rigidbody>();
        for (int i = 0; i < 60; ++i) w.Frame(kStep);
        // The ground's top is at 0, so a unit box that is held rests at 0.5 and one that passes
        // through is far below 0.4 by now.
        const bool rested = box->transform.Position().y > 0.4f;
        EXPECT_EQ(rested, c.collide) << c.bodyLayer << " on " << c.groundLayer;
        EXPECT_EQ(log->Count("enter Box"), c.collide ? 1 : 0) << c.bodyLayer << " on " << c.groundLayer;
    }
}

TEST_F(PhysicsTest, LayerMatrixChangesTakeEffectOnLiveObjects) {
    Ground();
    Entity* box = Box("Box", vec3(0, 0.5f, 0), vec3(1), true, 13);
    Steps(20);
    EXPECT_NEAR(box->transform.Position().y, 0.5f, 0.03f);
    // The box already rests on the ground, so the change has to undo a contact that exists, not
    // just keep new ones from forming.
    ProjectSettings::Get().SetLayersCollide(13, 0, false);
    Steps(30);
    EXPECT_LT(box->transform.Position().y, 0);
}

TEST_F(PhysicsTest, EachColliderOfACompoundBodyKeepsItsOwnLayer) {
    ProjectSettings::Get().SetLayersCollide(13, 0, false);
    Ground();
    Entity* rig = world.CreateEntity("Rig");
    rig->transform.SetPosition(vec3(0, 3, 0));
    rig->AddComponent<Rigidbody>();
    Entity* low = Box("Low", vec3(0, 2, 0), vec3(1), false, 13, rig);  // hangs 1 below, passes through
    Entity* high = Box("High", vec3(0, 3, 0), vec3(1), false, 0, rig);
    auto* lowLog = low->AddComponent<ContactLog>();
    auto* highLog = high->AddComponent<ContactLog>();
    Steps(120);
    // High is stopped at 0.5, and Low, 1 below it, ends inside the ground at -0.5. If one layer
    // counted for the whole body and let it collide, Low would be the one to rest at 0.5.
    EXPECT_NEAR(high->transform.Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(low->transform.Position().y, -0.5f, 0.05f);
    EXPECT_TRUE(lowLog->events.empty());
    EXPECT_EQ(highLog->events, std::vector<std::string>{"enter Ground"});
}

TEST_F(PhysicsTest, PairsNeedTheRightKindsOfBodies) {
    // Static trigger vs static collider: nothing. Kinematic vs static solid: nothing.
    // A trigger moving with a kinematic body sees static colliders.
    Entity* wall = Box("Wall", vec3(0, 0, 0), vec3(2));
    auto* wallLog = wall->AddComponent<ContactLog>();
    Entity* staticZone = Box("StaticZone", vec3(0.5f, 0, 0), vec3(1));
    staticZone->GetComponent<BoxCollider>()->isTrigger = true;
    // Spans x from -1.1 to -0.1, overlapping the wall and the sensor but not StaticZone, which
    // starts at 0. Its only expected event is therefore the one with the sensor.
    Entity* kinematic = Box("Kinematic", vec3(-0.6f, 0, 0), vec3(1), true);
    kinematic->GetComponent<Rigidbody>()->isKinematic = true;
    Entity* sensor = Box("Sensor", vec3(0, 0.5f, 0), vec3(1), true);
    sensor->GetComponent<Rigidbody>()->isKinematic = true;
    sensor->GetComponent<BoxCollider>()->isTrigger = true;
    auto* sensorLog = sensor->AddComponent<ContactLog>();
    Steps(3);
    EXPECT_EQ(wallLog->events, std::vector<std::string>{"trigger-enter Sensor"});
    EXPECT_EQ(sensorLog->Count("trigger-enter Wall"), 1);
    EXPECT_EQ(sensorLog->Count("trigger-enter StaticZone"), 1);  // two triggers, one with a body
    EXPECT_EQ(sensorLog->Count("trigger-enter Kinematic"), 1);
    // Three single counts and a total of three leave no room for a further event, without fixing
    // the order in which they come.
    EXPECT_EQ(sensorLog->events.size(), 3u);
}

// Destroys the other entity from inside the collision callback, at once or, with immediate off,
// deferred through Destroy. It puts to the test contacts that are still waiting to be delivered
// when one side disappears.
class Destroyer : public Component {
    STILLCUT_COMPONENT(Destroyer)
public:
    bool immediate = true;
    void OnCollisionEnter(const Collision& c) override {
        if (immediate)
            GetWorld().DestroyImmediate(c.entity.Get());
        else
            GetWorld().Destroy(c.entity.Get());
    }
};

TEST_F(PhysicsTest, DestroyingAnEntityRemovesItsBodiesAndPendingContacts) {
    // The box lands on both halves of the floor in the same step; the left half destroys it at
    // once, so the right half must never hear of it.
    Entity* left = Box("Left", vec3(-1, -0.5f, 0), vec3(2, 1, 2));
    // Added before the destroyer and so called before it: this log still hears of the box. The
    // order in which the three components are added to the left half is what the checks at the end
    // rely on.
    auto* leftLog = left->AddComponent<ContactLog>();
    left->AddComponent<Destroyer>();
    left->AddComponent<ContactLog>();  // after the destroyer: the pair is gone, it hears nothing
    Entity* right = Box("Right", vec3(1, -0.5f, 0), vec3(2, 1, 2));
    auto* rightLog = right->AddComponent<ContactLog>();
    Entity* box = Box("Box", vec3(0, 1, 0), vec3(1), true);
    // The raw pointer is no use once the box is destroyed; the Ref turns false instead and can
    // still be asked.
    const Ref<Entity> boxRef = box;
    EXPECT_EQ(physics->BodyCount(), 1u);
    Steps(60);
    EXPECT_FALSE(boxRef);
    EXPECT_EQ(physics->BodyCount(), 0u);
    // Only the two halves of the floor remain, both in the engine's own count and in Bullet's.
    EXPECT_EQ(physics->ColliderCount(), 2u);
    EXPECT_EQ(physics->BulletObjectCount(), 2);
    EXPECT_EQ(leftLog->events, std::vector<std::string>{"enter Box"});
    EXPECT_TRUE(left->GetComponents<ContactLog>()[1]->events.empty());
    EXPECT_TRUE(rightLog->events.empty());
}

TEST_F(PhysicsTest, DeferredDestroyEndsContactsWithoutExitCalls) {
    Entity* ground = Ground();
    auto* destroyer = ground->AddComponent<Destroyer>();
    destroyer->immediate = false;
    auto* groundLog = ground->AddComponent<ContactLog>();
    std::vector<Ref<Entity>> boxes;
    // The boxes start 0.5, 1.5 and 2.5 above the ground, so they land, and are destroyed, on
    // different steps.
    for (int i = 0; i < 3; ++i)
        boxes.push_back(Box("Box", vec3(float(i) * 2, 1 + float(i), 0), vec3(1), true));
    Steps(100);
    for (const auto& b : boxes) EXPECT_FALSE(b);
    EXPECT_EQ(groundLog->Count("enter Box"), 3);
    EXPECT_EQ(groundLog->Count("exit Box"), 0);
    EXPECT_EQ(physics->BodyCount(), 0u);
    EXPECT_EQ(physics->BulletObjectCount(), 1);
}

TEST_F(PhysicsTest, DisablingAColliderDropsItsPairsAndReEnablingEntersAgain) {
    Entity* zone = Box("Zone", vec3(0), vec3(4));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* log = zone->AddComponent<ContactLog>();
    Entity* guest = Box("Guest", vec3(0), vec3(1), true);
    // Kinematic, so gravity does not carry the guest out of the zone and only the toggles below
    // can end the pair.
    guest->GetComponent<Rigidbody>()->isKinematic = true;
    Steps(3);
    auto* guestCollider = guest->GetComponent<BoxCollider>();
    guestCollider->SetEnabled(false);
    Steps(3);
    guestCollider->SetEnabled(true);
    Steps(3);
    guest->SetActive(false);
    Steps(3);
    guest->SetActive(true);
    Steps(3);
    // Three enters and no exit: switching off the collider or the whole entity drops the pair
    // silently, and coming back counts as a new contact.
    EXPECT_EQ(log->events, (std::vector<std::string>{"trigger-enter Guest", "trigger-enter Guest",
                                                     "trigger-enter Guest"}));
}

TEST_F(PhysicsTest, OnlyActiveAndEnabledBehavioursAreCalled) {
    Entity* ground = Ground();
    auto* off = ground->AddComponent<ContactLog>();
    // Being enabled is judged for each component, so the second log on the same entity must still
    // be called.
    off->SetEnabled(false);
    auto* on = ground->AddComponent<ContactLog>();
    Box("Box", vec3(0, 1, 0), vec3(1), true);
    Steps(60);
    EXPECT_TRUE(off->events.empty());
    EXPECT_EQ(on->events, std::vector<std::string>{"enter Box"});
}

TEST_F(PhysicsTest, TogglingTriggerTurnsTheColliderSolid) {
    Ground();
    Entity* thrown = Box("Thrown", vec3(0, 0.5f, 0), vec3(1), true);
    thrown->GetComponent<BoxCollider>()->isTrigger = true;
    auto* rb = thrown->GetComponent<Rigidbody>();
    // A trigger is not held up by the ground; without the freeze it would sink through during the
    // first ten steps.
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    Steps(10);
    EXPECT_EQ(thrown->transform.Position(), vec3(0, 0.5f, 0));
    rb->SetConstraints(RigidbodyConstraints::None);
    // Turned solid before the next step, so the released box is never simulated as a free trigger.
    thrown->GetComponent<BoxCollider>()->isTrigger = false;
    Steps(40);
    EXPECT_NEAR(thrown->transform.Position().y, 0.5f, 0.05f);  // now rests on the ground
}

TEST_F(PhysicsTest, ScalingATriggerDoesNotRestartItsPairs) {
    Entity* pad = Box("Pad", vec3(0), vec3(2));
    pad->GetComponent<BoxCollider>()->isTrigger = true;
    auto* log = pad->AddComponent<ContactLog>();
    Entity* player = Box("Player", vec3(0), vec3(1), true);
    player->GetComponent<Rigidbody>()->isKinematic = true;
    for (int i = 0; i < 20; ++i) {
        // The scale grows from 1 to 1.38, changing before every step after the first. If a new
        // size cost the trigger its pairs, the log would show more than one enter.
        pad->transform.SetLocalScale(vec3(1 + 0.02f * float(i)));
        Steps(1);
    }
    EXPECT_EQ(log->events, std::vector<std::string>{"trigger-enter Player"});
    pad->transform.SetLocalScale(vec3(0.2f));  // now too small to reach the player's box
    pad->transform.SetPosition(vec3(0, 3, 0));
    // The pad is now 0.4 across and centred at height 3, so it ends at 2.8, well clear of the
    // player's top at 0.5. One step must be enough to report the exit.
    Steps(1);
    EXPECT_EQ(log->Count("trigger-exit Player"), 1);
}

}  // namespace
}  // namespace engine::test
