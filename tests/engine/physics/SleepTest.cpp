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

// Where enemies fall, cut pieces lie close together, their bounding boxes overlapping from one to
// the next without the pieces touching; something still moving among them (a new piece tumbling,
// a head rolling) must not keep the ones at rest awake, and must wake them when it touches them.
TEST_F(SleepTest, ABodyAtRestBesideAMovingOneSleepsAndWakesWhenTouched) {
    Ground();
    // A ball kept spinning in place by game code, never asleep, and a box beside it: their boxes
    // overlap by 0.05 along x and z, the shapes stay 0.13 apart.
    Entity* ball = Sphere("Ball", vec3(0, 0.5f, 0), 0.5f);
    auto* ballRb = ball->GetComponent<Rigidbody>();
    Entity* box = Box("Box", vec3(0.7f, 0.25f, 0.7f), vec3(0.5f), true);
    auto* boxRb = box->GetComponent<Rigidbody>();
    bool asleep = false;
    for (int i = 0; i < 250 && !asleep; ++i) {  // 5 s; Bullet's rule puts it to sleep after 2 s at rest
        ballRb->SetAngularVelocity(vec3(0, 3, 0));
        Steps(1);
        asleep = boxRb->IsSleeping();
    }
    ASSERT_TRUE(asleep) << "kept awake by a body that never touched it";
    EXPECT_FALSE(ballRb->IsSleeping());
    const vec3 rest = box->transform.Position();
    EXPECT_NEAR(rest.y, 0.25f, 0.02f);
    // The ball rolls into it: the box is pushed at once, not left standing in the ball.
    ballRb->SetVelocity(vec3(2, 0, 2));
    float moved = 0;
    for (int i = 0; i < 25; ++i) {
        Steps(1);
        moved = std::max(moved, glm::length(box->transform.Position() - rest));
    }
    EXPECT_GT(moved, 0.1f) << "the ball went through a sleeping box";
    EXPECT_GT(glm::length(ball->transform.Position() - box->transform.Position()), 0.7f);
}

TEST_F(SleepTest, BodiesTouchingAMovingBodyStayAwakeWithIt) {
    Ground();
    // A cart slid slowly by game code (below the sleep speed) with a crate on it, and a second crate
    // on the first: both crates must keep riding along, not freeze in the air as the cart leaves.
    Entity* cart = Box("Cart", vec3(0, 0.25f, 0), vec3(3, 0.5f, 3), true);
    cart->GetComponent<BoxCollider>()->friction = 1;
    auto* cartRb = cart->GetComponent<Rigidbody>();
    cartRb->mass = 20;
    Entity* lower = Box("Lower", vec3(0, 0.75f, 0), vec3(0.5f), true);
    Entity* upper = Box("Upper", vec3(0, 1.25f, 0), vec3(0.5f), true);
    for (int i = 0; i < 300; ++i) {  // 6 s at 0.5 units/s: 3 units
        cartRb->SetVelocity(vec3(0.5f, cartRb->Velocity().y, 0));
        Steps(1);
    }
    for (Entity* crate : {lower, upper}) {
        SCOPED_TRACE(crate->Name());
        EXPECT_NEAR(crate->transform.Position().x, cart->transform.Position().x, 0.3f) << "left behind by the cart";
        EXPECT_FALSE(crate->GetComponent<Rigidbody>()->IsSleeping());
    }
    EXPECT_NEAR(upper->transform.Position().y, 1.25f, 0.05f);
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

// A dead enemy's ragdoll: every bone a body of its own, nested under its parent bone as the
// skeleton is, kinematic while alive and all made dynamic at death. The bones fall loose (there
// are no joints), and a parent bone's pose, written back after each step, carries its children's
// entities along: that must not count as game code moving a sleeping child.
struct RagdollBone {
    int parent;  // index of the parent bone, -1: under the enemy's root
    vec3 local;
    vec3 size;
};
const RagdollBone kRagdoll[] = {
    {-1, vec3(0, 0.9f, 0), vec3(0.4f, 0.24f, 0.24f)},    // hips
    {0, vec3(0, 0.3f, 0), vec3(0.4f, 0.4f, 0.24f)},      // spine
    {1, vec3(0, 0.4f, 0), vec3(0.24f)},                  // head
    {1, vec3(-0.3f, 0.15f, 0), vec3(0.12f, 0.3f, 0.12f)},  // arms
    {3, vec3(0, -0.32f, 0), vec3(0.1f, 0.28f, 0.1f)},
    {1, vec3(0.3f, 0.15f, 0), vec3(0.12f, 0.3f, 0.12f)},
    {5, vec3(0, -0.32f, 0), vec3(0.1f, 0.28f, 0.1f)},
    {0, vec3(-0.12f, -0.2f, 0), vec3(0.14f, 0.4f, 0.14f)},  // legs
    {7, vec3(0, -0.42f, 0), vec3(0.12f, 0.4f, 0.12f)},
    {0, vec3(0.12f, -0.2f, 0), vec3(0.14f, 0.4f, 0.14f)},
    {9, vec3(0, -0.42f, 0), vec3(0.12f, 0.4f, 0.12f)},
};

class RagdollSleepTest : public PhysicsTest {
protected:
    // An enemy standing at `at`, tilted so that it falls, its bones kinematic; returns the bodies.
    std::vector<Rigidbody*> Enemy(const vec3& at, float tilt) {
        Entity* root = world.CreateEntity("Enemy");
        root->transform.SetPosition(at);
        root->transform.SetEulerAngles(vec3(tilt, tilt * 20, 0));
        std::vector<Entity*> bones;
        std::vector<Rigidbody*> bodies;
        for (const RagdollBone& b : kRagdoll) {
            Entity* e = world.CreateEntity("Bone", b.parent < 0 ? root : bones[size_t(b.parent)]);
            e->transform.SetLocalPosition(b.local);
            e->AddComponent<BoxCollider>()->size = b.size;
            auto* rb = e->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            bones.push_back(e);
            bodies.push_back(rb);
        }
        return bodies;
    }
    static void Die(const std::vector<Rigidbody*>& bodies) {
        for (Rigidbody* rb : bodies) rb->isKinematic = false;
    }
    int Awake() const {
        int n = 0;
        for (Rigidbody* rb : all) n += !rb->IsSleeping();
        return n;
    }
    std::vector<Rigidbody*> all;
};

// Sixteen enemies of a crowd die at once, falling over each other; once the bones have settled
// they sleep as Bullet's rule puts them to sleep, and the one a ball then lands on wakes and moves.
TEST_F(RagdollSleepTest, APileOfRagdollsAtRestSleepsAndWakesWhenTouched) {
    Ground();
    std::vector<std::vector<Rigidbody*>> enemies;
    for (int i = 0; i < 16; ++i) {
        const vec3 at(float(i % 4) * 1.5f, 0, float(i / 4) * 1.5f);
        enemies.push_back(Enemy(at, 8 + float(i)));
        all.insert(all.end(), enemies.back().begin(), enemies.back().end());
    }
    Steps(1);
    for (const auto& e : enemies) Die(e);
    // About 3 s to fall and settle, then Bullet's 2 s at rest and a little more.
    Steps(6 * 50);
    EXPECT_LE(Awake(), 3) << "of " << all.size() << " bones, still awake after 6 s";
    for (Rigidbody* rb : all) EXPECT_GT(rb->GetTransform().Position().y, -0.05f) << "sank into the ground";

    // A heavy ball dropped on the highest bone.
    Rigidbody* top = *std::max_element(all.begin(), all.end(), [](Rigidbody* a, Rigidbody* b) {
        return a->GetTransform().Position().y < b->GetTransform().Position().y;
    });
    const vec3 rest = top->GetTransform().Position();
    ASSERT_TRUE(top->IsSleeping());
    Sphere("Ball", rest + vec3(0, 2, 0), 0.3f)->GetComponent<Rigidbody>()->mass = 20;
    float moved = 0;
    bool woke = false;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        woke |= !top->IsSleeping();
        moved = std::max(moved, glm::length(top->GetTransform().Position() - rest));
    }
    EXPECT_TRUE(woke);
    EXPECT_GT(moved, 0.02f) << "the ball did not move the bone it landed on";
}

}  // namespace
}  // namespace engine::test
