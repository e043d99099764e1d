// A body at rest goes to sleep, and must wake whenever the world around it changes in a way that
// would move it: what it rests on leaves, moves away or stops colliding with it, something moves
// into it, or game code pushes it. A sleeping body also still meets triggers.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

class SleepTest : public PhysicsTest {
public:
    using PhysicsTest::Box;
    using PhysicsTest::Sphere;
    using PhysicsTest::Steps;
    using PhysicsTest::world;

    // Steps until the body sleeps; false if it never does within `limit` steps.
    bool StepUntilAsleep(Rigidbody* body, int limit) {
        for (int i = 0; i < limit && !body->IsSleeping(); ++i) Steps(1);
        return body->IsSleeping();
    }
    // A small box resting on a static table at `at`, asleep.
    void RestOnTable(const vec3& at) {
        table = Box("Table", at + vec3(0, 1, 0), vec3(2, 0.2f, 2));
        piece = Box("Piece", at + vec3(0, 1.35f, 0), vec3(0.5f), true);
        rb = piece->GetComponent<Rigidbody>();
        ASSERT_TRUE(StepUntilAsleep(rb, 600));
        restY = piece->transform.Position().y;
        ASSERT_NEAR(restY, 1.35f, 0.05f);
    }
    Entity* table = nullptr;
    Entity* piece = nullptr;
    Rigidbody* rb = nullptr;
    float restY = 0;
};

TEST_F(SleepTest, ASleepingBodyWakesWhenItsSupportGoesOrItIsTouched) {
    struct Case {
        const char* what;
        std::function<void(SleepTest&, vec3)> change;
        bool falls;  // true: it must drop well below the table; false: it must just move
    };
    const Case cases[] = {
        {"the table's collider disabled", [](SleepTest& t, [[maybe_unused]] vec3 at) { t.table->GetComponent<BoxCollider>()->SetEnabled(false); },
         true},
        {"the table deactivated (as a cut object is)", [](SleepTest& t, [[maybe_unused]] vec3 at) { t.table->SetActive(false); }, true},
        {"the table destroyed", [](SleepTest& t, [[maybe_unused]] vec3 at) { t.world.DestroyImmediate(t.table); }, true},
        {"the table moved away by game code",
         [](SleepTest& t, [[maybe_unused]] vec3 at) { t.table->transform.SetPosition(at + vec3(10, 1, 0)); }, true},
        {"the table no longer colliding with the piece's layer",
         [](SleepTest& t, [[maybe_unused]] vec3 at) {
             t.piece->SetLayer(13);
             ProjectSettings::Get().SetLayersCollide(0, 13, false);
         },
         true},
        {"a static wall put through it",
         [](SleepTest& t, [[maybe_unused]] vec3 at) {
             Entity* wall = t.Box("Wall", at + vec3(5, 1.35f, 0), vec3(0.3f, 0.4f, 2));
             t.Steps(2);
             wall->transform.SetPosition(at + vec3(0.35f, 1.35f, 0));
         },
         false},
        {"a kinematic body teleported into it",
         [](SleepTest& t, [[maybe_unused]] vec3 at) {
             Entity* k = t.Box("Pusher", at + vec3(5, 1.35f, 0), vec3(0.5f), true);
             k->GetComponent<Rigidbody>()->isKinematic = true;
             t.Steps(2);
             k->transform.SetPosition(at + vec3(0.4f, 1.35f, 0));
         },
         false},
        {"a kinematic body walking into it",
         [](SleepTest& t, [[maybe_unused]] vec3 at) {
             Entity* k = t.Box("Walker", at + vec3(2, 1.35f, 0), vec3(0.5f), true);
             k->GetComponent<Rigidbody>()->isKinematic = true;
             for (int i = 0; i < 45; ++i) {
                 k->transform.SetPosition(at + vec3(2 - 0.05f * i, 1.35f, 0));
                 t.Steps(1);
             }
         },
         false},
        {"a dynamic ball dropped on it",
         [](SleepTest& t, [[maybe_unused]] vec3 at) { t.Sphere("Ball", at + vec3(0.2f, 3, 0), 0.2f)->GetComponent<Rigidbody>()->mass = 5; },
         false},
        {"an impulse from game code", [](SleepTest& t, [[maybe_unused]] vec3 at) { t.rb->AddForce(vec3(2, 1, 0), ForceMode::Impulse); },
         false},
        {"its velocity set", [](SleepTest& t, [[maybe_unused]] vec3 at) { t.rb->SetVelocity(vec3(0, 3, 0)); }, false},
    };
    // Each case on its own table, far from the others.
    vec3 at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        at.z += 30;
        RestOnTable(at);
        const vec3 rest = piece->transform.Position();
        c.change(*this, at);
        float moved = 0;
        for (int i = 0; i < 40; ++i) {
            Steps(1);
            moved = std::max(moved, glm::length(piece->transform.Position() - rest));
        }
        if (c.falls) {
            EXPECT_LT(piece->transform.Position().y, restY - 1) << "still hanging where the table was";
        } else {
            EXPECT_GT(moved, 0.02f) << "did not move";
        }
    }
}

TEST_F(SleepTest, UntouchedNeighboursStayAsleep) {
    RestOnTable(vec3(0));
    // Another table far off, with its own sleeping piece; removing the first table wakes only the
    // piece that rested on it.
    Box("FarTable", vec3(20, 1, 0), vec3(2, 0.2f, 2));
    Entity* far = Box("FarPiece", vec3(20, 1.35f, 0), vec3(0.5f), true);
    auto* farRb = far->GetComponent<Rigidbody>();
    ASSERT_TRUE(StepUntilAsleep(farRb, 600));
    ASSERT_TRUE(rb->IsSleeping());
    table->SetActive(false);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_TRUE(farRb->IsSleeping());
}

TEST_F(SleepTest, TriggersStillMeetSleepingBodies) {
    RestOnTable(vec3(0));
    auto* log = piece->AddComponent<ContactLog>();
    // A static trigger zone placed over the sleeping piece, and a blade moving with a kinematic body.
    Entity* zone = Box("Zone", vec3(8, 1.35f, 0), vec3(1));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Entity* blade = Box("Blade", vec3(-8, 1.35f, 0), vec3(0.1f, 1, 1), true);
    blade->GetComponent<BoxCollider>()->isTrigger = true;
    blade->GetComponent<Rigidbody>()->isKinematic = true;
    Steps(2);
    zone->transform.SetPosition(vec3(0, 1.35f, 0));
    Steps(3);
    EXPECT_EQ(log->events, std::vector<std::string>{"trigger-enter Zone"});
    blade->transform.SetPosition(vec3(0, 1.35f, 0));
    Steps(3);
    EXPECT_EQ(log->events, (std::vector<std::string>{"trigger-enter Zone", "trigger-enter Blade"}));
    EXPECT_NEAR(piece->transform.Position().y, restY, 1e-4f);
}

}  // namespace
}  // namespace engine::test
