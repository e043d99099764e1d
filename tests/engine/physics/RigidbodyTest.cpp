/*
 * Checks how rigid bodies move, take forces, freeze, switch off and reject bad input, by building
 * small scenes and stepping them a known number of times. A typical test sets Rigidbody fields or
 * calls its methods, runs Steps or world.Frame, then reads velocity and transform back. Many
 * expected values come from a formula in kStep, so they depend on the number of steps and on how
 * velocity is integrated. Gravity is set to zero where it would blur the effect being measured.
 * The last test calls ToppleSpin directly and needs no world.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

using ::testing::Contains;

// After 25 steps the drop is 9.81 * 0.0004 * 325 = 1.275, so the box is near y = 3.725 and still
// in free fall; contact cannot disturb the formula.
TEST_F(PhysicsTest, BodyFallsByTheStepAndRestsOnTheGround) {
    Ground();
    Entity* box = Box("Box", vec3(0, 5, 0), vec3(1), true);
    Steps(25);
    // Semi-implicit Euler over 25 steps of 0.02 s: y = y0 - g dt^2 n(n+1)/2.
    EXPECT_NEAR(box->transform.Position().y, 5 - 9.81f * kStep * kStep * 25 * 26 / 2, 1e-3f);
    // Four more seconds are ample for the remaining fall, which takes under one second in all, and
    // for settling with the centre half a box above the floor.
    Steps(200);
    EXPECT_NEAR(box->transform.Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(glm::length(box->GetComponent<Rigidbody>()->Velocity()), 0, 0.05f);
    EXPECT_EQ(physics->StepCount(), 225);
}

// Each 0.01 s frame has to yield one step. A step length stuck at 0.02 s would give about half the
// count, and the drop of 9.81 * 0.0001 * 55 = 0.054 would differ too.
TEST_F(PhysicsTest, StepLengthFollowsTheFixedDeltaTime) {
    world.time.fixedDeltaTime = 0.01f;
    Entity* box = Box("Box", vec3(0, 5, 0), vec3(1), true);
    for (int i = 0; i < 10; ++i) world.Frame(0.01f);
    EXPECT_EQ(physics->StepCount(), 10);
    EXPECT_NEAR(box->transform.Position().y, 5 - 9.81f * 0.01f * 0.01f * 10 * 11 / 2, 1e-4f);
}

TEST_F(PhysicsTest, TimeScaleZeroRunsNoStep) {
    Entity* box = Box("Box", vec3(0, 5, 0), vec3(1), true);
    world.time.timeScale = 0;
    // At normal scale these frames cover a third of a second, enough for 16 steps of 0.02 s.
    for (int i = 0; i < 10; ++i) world.Frame(1 / 30.f);
    EXPECT_EQ(physics->StepCount(), 0);
    EXPECT_EQ(box->transform.Position(), vec3(0, 5, 0));
    world.time.timeScale = 1;
    // Exactly five steps after resuming also shows that the paused time is not made up later.
    Steps(5);
    EXPECT_EQ(physics->StepCount(), 5);
    EXPECT_LT(box->transform.Position().y, 5);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    physics->SetGravity(vec3(0));
    struct Case {
        ForceMode mode;
        float mass;
        float speedAtOnce;     // right after the call
        float speedAfterStep;  // after one 0.02 s step
    };
    // A push of 10 on mass 2 gives 10 / 2 * 0.02 = 0.1 as a force, 0.2 as an acceleration, 5 as an
    // impulse and 10 as a velocity change. The last two must show before any step.
    const Case cases[] = {
        {ForceMode::Force, 2, 0, 10 / 2.0f * kStep},
        {ForceMode::Acceleration, 2, 0, 10 * kStep},
        {ForceMode::Impulse, 2, 5, 5},
        {ForceMode::VelocityChange, 2, 10, 10},
    };
    for (const Case& c : cases) {
        Entity* e = Box("Box", vec3(0, 0, 0), vec3(1), true);
        auto* rb = e->GetComponent<Rigidbody>();
        // No step runs between this assignment and the push, so the impulse case also checks that
        // a new mass counts at once.
        rb->mass = c.mass;
        rb->AddForce(vec3(10, 0, 0), c.mode);
        EXPECT_NEAR(rb->Velocity().x, c.speedAtOnce, 1e-5f) << int(c.mode);
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.speedAfterStep, 1e-5f) << int(c.mode);
        // Continuous forces last one step only.
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.speedAfterStep, 1e-5f) << int(c.mode);
        // Each case places its box at the origin, so the old one has to go or the next would start
        // inside it.
        world.DestroyImmediate(e);
    }
}

TEST_F(PhysicsTest, TorqueModesSpinTheBody) {
    physics->SetGravity(vec3(0));
    Entity* e = Box("Box", vec3(0), vec3(1), true);
    auto* rb = e->GetComponent<Rigidbody>();
    // Removes damping, which would otherwise take a little off the spin during the step below.
    rb->angularDrag = 0;
    rb->AddTorque(vec3(0, 3, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(rb->AngularVelocity().y, 3, 1e-5f);
    // Clearing the spin makes the next reading the effect of the next torque alone: 5 * 0.02 = 0.1
    // rad/s after one step.
    rb->SetAngularVelocity(vec3(0));
    rb->AddTorque(vec3(0, 5, 0), ForceMode::Acceleration);
    Steps(1);
    EXPECT_NEAR(rb->AngularVelocity().y, 5 * kStep, 1e-4f);
    // A unit cube of mass 1 has inertia 1/6 about each axis.
    rb->SetAngularVelocity(vec3(0));
    // An angular impulse of 1 divided by an inertia of 1/6 gives 6 rad/s, with no step needed.
    rb->AddTorque(vec3(0, 1, 0), ForceMode::Impulse);
    EXPECT_NEAR(rb->AngularVelocity().y, 6, 1e-3f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayAndFallsOffWithDistance) {
    physics->SetGravity(vec3(0));
    // Unit boxes whose nearest faces are 1.5, 3.5, 5.5 and 9.5 from the blast; radius 8.
    const float xs[] = {2, 4, 6, 10};
    std::vector<Rigidbody*> bodies;
    for (float x : xs) bodies.push_back(Box("B", vec3(x, 0, 0), vec3(1), true)->GetComponent<Rigidbody>());
    for (Rigidbody* rb : bodies) rb->AddExplosionForce(10, vec3(0), 8, 0, ForceMode::VelocityChange);
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Distance counts to the nearest face, half a unit closer than the centre. The box at x =
        // 2 gets 10 * (1 - 1.5 / 8) = 8.125, while the one at x = 10 is 9.5 away, beyond the
        // radius, and gets nothing.
        const float d = xs[i] - 0.5f;
        const float expected = d > 8 ? 0 : 10 * (1 - d / 8);
        EXPECT_NEAR(bodies[i]->Velocity().x, expected, 1e-4f) << "body at x=" << xs[i];
        EXPECT_NEAR(bodies[i]->Velocity().y, 0, 1e-5f);
    }
    // The upward modifier lowers the centre: the push gains an upward part, same strength.
    Rigidbody* lifted = Box("L", vec3(0, 0, 3), vec3(1), true)->GetComponent<Rigidbody>();
    // The falloff still uses the real centre, 2.5 from the box's face, for a speed of 6.875; only
    // the direction comes from the lowered centre, so y and z each get about 4.86.
    lifted->AddExplosionForce(10, vec3(0), 8, 3, ForceMode::VelocityChange);
    const vec3 v = lifted->Velocity();
    EXPECT_NEAR(glm::length(v), 10 * (1 - 2.5f / 8), 1e-4f);
    EXPECT_NEAR(v.y, v.z, 1e-4f);  // from (0,-3,0) toward (0,0,3): 45 degrees up
    // Radius 0: full strength at any distance.
    Rigidbody* far = Box("F", vec3(100, 0, 0), vec3(1), true)->GetComponent<Rigidbody>();
    far->AddExplosionForce(4, vec3(0), 0, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(far->Velocity().x, 4, 1e-4f);
}

TEST_F(PhysicsTest, ExplosionAsForceDependsOnMassAndAsAccelerationDoesNot) {
    physics->SetGravity(vec3(0));
    // The three boxes stand at the same distance from the blast but on different sides, so they
    // share one falloff and fly apart without hitting each other.
    Rigidbody* light = Box("A", vec3(2, 0, 0), vec3(1), true)->GetComponent<Rigidbody>();
    Rigidbody* heavy = Box("B", vec3(0, 0, 2), vec3(1), true)->GetComponent<Rigidbody>();
    Rigidbody* accel = Box("C", vec3(-2, 0, 0), vec3(1), true)->GetComponent<Rigidbody>();
    heavy->mass = 4;
    accel->mass = 4;
    light->AddExplosionForce(150, vec3(0), 20, 0, ForceMode::Force);
    heavy->AddExplosionForce(150, vec3(0), 20, 0, ForceMode::Force);
    accel->AddExplosionForce(150, vec3(0), 20, 0, ForceMode::Acceleration);
    Steps(1);
    // The factor is 0.925, so the light box reaches 150 * 0.925 * 0.02 = 2.775, the heavy one a
    // quarter of that, and the acceleration case 2.775 in spite of its mass of 4.
    const float falloff = 1 - 1.5f / 20;
    EXPECT_NEAR(light->Velocity().x, 150 * falloff * kStep, 1e-3f);
    EXPECT_NEAR(heavy->Velocity().z, 150 * falloff * kStep / 4, 1e-3f);
    EXPECT_NEAR(accel->Velocity().x, -150 * falloff * kStep, 1e-3f);
}

TEST_F(PhysicsTest, ConstraintsFreezeAxesAndCanBeCleared) {
    physics->SetGravity(vec3(0, -10, 0));
    Entity* e = Box("Box", vec3(0, 5, 0), vec3(1), true);
    auto* rb = e->GetComponent<Rigidbody>();
    // Only y is frozen here, so gravity must have no effect while the sideways push still carries
    // the box along x.
    rb->freezePositionY = true;
    rb->AddForce(vec3(1, 0, 0), ForceMode::VelocityChange);
    rb->AddTorque(vec3(0, 0, 2), ForceMode::VelocityChange);
    Steps(10);
    EXPECT_NEAR(e->transform.Position().y, 5, 1e-5f);
    EXPECT_GT(e->transform.Position().x, 0.1f);
    // The combined setting is written through to the separate freeze flags, which the next line
    // reads back.
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(rb->freezeRotationZ && rb->freezePositionX);
    rb->SetVelocity(vec3(0));
    // This push must be lost, not stored. If it came back once the constraints clear, the upward 3
    // would lift the box to about y = 5.4 in ten steps, and the last check would fail; a plain
    // fall ends near 4.78.
    rb->AddForce(vec3(3, 3, 3), ForceMode::VelocityChange);
    const vec3 frozen = e->transform.Position();
    Steps(5);
    EXPECT_EQ(e->transform.Position(), frozen);
    rb->SetConstraints(RigidbodyConstraints::None);
    Steps(10);
    EXPECT_LT(e->transform.Position().y, 4.9f);
}

TEST_F(PhysicsTest, GravityAndDragSettings) {
    Entity* floating = Box("Float", vec3(0, 5, 0), vec3(1), true);
    floating->GetComponent<Rigidbody>()->useGravity = false;
    Entity* dragged = Box("Drag", vec3(5, 0, 0), vec3(1), true);
    auto* rb = dragged->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->drag = 2;
    rb->SetVelocity(vec3(10, 0, 0));
    Steps(50);  // one second
    EXPECT_EQ(floating->transform.Position(), vec3(0, 5, 0));
    // Drag decays exponentially: 10 * e^-2 = 1.353 after one second. Taking 2 * 0.02 off the speed
    // at each step would end near 1.299, outside the tolerance.
    EXPECT_NEAR(rb->Velocity().x, 10 * std::exp(-2.0f), 1e-2f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    Ground();
    Entity* pusher = Box("Pusher", vec3(-3, 0.5f, 0), vec3(1), true);
    pusher->GetComponent<Rigidbody>()->isKinematic = true;
    Entity* crate = Box("Crate", vec3(0, 0.5f, 0), vec3(1), true);
    Steps(5);
    EXPECT_EQ(pusher->transform.Position(), vec3(-3, 0.5f, 0));  // no gravity on a kinematic body
    // The pusher goes 3 units in steps of 0.05. The faces start 2 apart, so about 40 moves close
    // the gap and the other 20 push. A single jump of 3 would put it right inside the crate.
    for (int i = 0; i < 60; ++i) {
        pusher->transform.Translate(vec3(0.05f, 0, 0), Space::World);
        Steps(1);
    }
    // Moving a kinematic body's transform is a teleport: it pushes by separating, not by speed.
    EXPECT_GT(crate->transform.Position().x, 0.3f);
    EXPECT_GT(crate->transform.Position().x - pusher->transform.Position().x, 0.5f);
}

// An enemy ragdoll: kinematic bones under a root body; death makes them dynamic, removes the root's
// own body and pushes the first bone.
TEST_F(PhysicsTest, ImpulseOnRagdollBoneAfterKinematicSwitchMovesIt) {
    Ground();
    Entity* enemy = Box("Enemy", vec3(0, 1, 0), vec3(1, 2, 1), true);
    enemy->GetComponent<Rigidbody>()->isKinematic = true;
    Entity* hips = Box("Hips", vec3(0, 1, 0), vec3(0.6f, 0.4f, 0.4f), true, 0, enemy);
    Entity* spine = Box("Spine", vec3(0, 1.5f, 0), vec3(0.5f, 0.5f, 0.3f), true, 0, hips);
    // The search includes the enemy's own body, so the root and both bones become kinematic and
    // hold their places during the ten steps.
    for (Rigidbody* rb : enemy->GetComponentsInChildren<Rigidbody>()) rb->isKinematic = true;
    Steps(10);
    EXPECT_EQ(hips->transform.Position(), vec3(0, 1, 0));
    EXPECT_EQ(physics->BodyCount(), 3u);

    std::vector<Rigidbody*> bodies = enemy->GetComponentsInChildren<Rigidbody>();
    // The bones must turn dynamic before the push. The velocity is read with no step in between,
    // so the switch has to take hold by the time of the call.
    for (Rigidbody* rb : bodies) rb->isKinematic = false;
    // Index 0 is the root's own body and index 1 the hips, so the impulse goes to the first bone.
    bodies[1]->AddForce(vec3(0, 0, 4), ForceMode::Impulse);
    EXPECT_NEAR(bodies[1]->Velocity().z, 4, 1e-4f);
    // The root's box encloses the hips, so its collider has to go along with its body before the
    // next step, or the bones would start inside it. After this line bodies[0] points to a
    // destroyed component and must not be used.
    world.DestroyImmediate(enemy->GetComponent<Rigidbody>());
    world.DestroyImmediate(enemy->GetComponent<BoxCollider>());
    Steps(30);
    EXPECT_EQ(physics->BodyCount(), 2u);
    EXPECT_GT(hips->transform.Position().z, 1.0f);
    EXPECT_LT(spine->transform.Position().y, 1.5f);
    EXPECT_EQ(enemy->transform.Position(), vec3(0, 1, 0));  // the root no longer has a body
}

TEST_F(PhysicsTest, TeleportMovesBodyAndKeepsVelocity) {
    physics->SetGravity(vec3(0));
    Entity* e = Box("Box", vec3(0), vec3(1), true);
    auto* rb = e->GetComponent<Rigidbody>();
    rb->SetVelocity(vec3(1, 0, 0));
    Steps(1);
    // The next step starts from the new place and then adds one step of the old velocity: 10 +
    // 0.02. The jump itself must not be turned into speed, which would be about 500.
    e->transform.SetPosition(vec3(10, 0, 0));
    Steps(1);
    EXPECT_NEAR(e->transform.Position().x, 10 + kStep, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-5f);
}

TEST_F(PhysicsTest, DisabledBodyLeavesTheWorldAndComesBackWithItsVelocity) {
    physics->SetGravity(vec3(0));
    Entity* e = Box("Box", vec3(0), vec3(1), true);
    auto* rb = e->GetComponent<Rigidbody>();
    rb->SetVelocity(vec3(2, 0, 0));
    const int before = physics->BulletObjectCount();
    e->SetActive(false);
    // The count drops as soon as the entity is switched off, without a step; body and collider
    // together make up one Bullet object.
    EXPECT_EQ(physics->BulletObjectCount(), before - 1);
    Steps(5);
    EXPECT_EQ(e->transform.Position(), vec3(0));
    e->SetActive(true);
    Steps(1);
    EXPECT_EQ(physics->BulletObjectCount(), before);
    // The speed from before the pause is back in the first step, and the position advances by that
    // one step only, 0.04, with nothing added for the five steps missed.
    EXPECT_NEAR(rb->Velocity().x, 2, 1e-5f);
    EXPECT_NEAR(e->transform.Position().x, 2 * kStep, 1e-5f);
    // Disabling the component alone does the same.
    rb->SetEnabled(false);
    EXPECT_FALSE(rb->InWorld());
    EXPECT_EQ(e->GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);  // now static
    rb->SetEnabled(true);
    // The collider finds its body again at once, with no step between enabling and asking.
    EXPECT_EQ(e->GetComponent<BoxCollider>()->AttachedRigidbody(), rb);
}

TEST_F(PhysicsTest, CompoundBodyCentreOfMassFollowsItsColliders) {
    physics->SetGravity(vec3(0));
    Entity* body = world.CreateEntity("Body");
    // The body comes first and has no collider of its own; the child boxes join it later, so its
    // mass centre has to be worked out again for them. Equal boxes at -1 and 3 put it at x = 1.
    body->AddComponent<Rigidbody>();
    Box("Left", vec3(-1, 0, 0), vec3(1), false, 0, body);
    Box("Right", vec3(3, 0, 0), vec3(1), false, 0, body);
    auto* rb = body->GetComponent<Rigidbody>();
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1, 1e-5f);
    EXPECT_EQ(body->GetComponentInChildren<BoxCollider>()->AttachedRigidbody(), rb);
    // Spinning about the centre of mass moves the entity origin around it.
    rb->AddTorque(vec3(0, 1, 0), ForceMode::VelocityChange);
    // Ten steps at about 1 rad/s turn the body by roughly 0.2 rad. The origin lies 1 from the mass
    // centre, so it swings to about 0.2 along z while its distance stays 1.
    Steps(10);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1, 1e-4f);
    EXPECT_GT(std::abs(body->transform.Position().z), 0.05f);
    EXPECT_NEAR(glm::length(body->transform.Position() - vec3(1, 0, 0)), 1, 1e-3f);
}

TEST_F(PhysicsTest, RunsAreDeterministic) {
    // Each run builds its own World and shares nothing with the fixture's, so no state passes from
    // the first run to the second.
    auto run = [] {
        World w;
        w.time.fixedDeltaTime = 0.02f;
        Entity* ground = w.CreateEntity("Ground");
        ground->transform.SetPosition(vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = vec3(20, 1, 20);
        std::vector<Entity*> boxes;
        for (int i = 0; i < 20; ++i) {
            Entity* e = w.CreateEntity("B");
            // Uneven offsets and turns make the boxes knock into each other as they land, so the
            // result depends on the order in which contacts are solved.
            e->transform.SetPosition(vec3(float(i % 3) * 0.3f, 1 + float(i), float(i % 2) * 0.2f));
            e->transform.SetEulerAngles(vec3(float(i) * 7, float(i) * 13, 0));
            e->AddComponent<BoxCollider>();
            e->AddComponent<Rigidbody>();
            boxes.push_back(e);
        }
        for (int i = 0; i < 150; ++i) w.Frame(0.02f);
        std::vector<float> out;
        for (Entity* e : boxes) {
            const vec3 p = e->transform.Position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    const std::vector<float> a = run();
    const std::vector<float> b = run();
    // The floats are compared exactly, with no tolerance, since a repeated run must give the same
    // bits.
    EXPECT_EQ(a, b);
}

TEST_F(PhysicsTest, BadBodyInputIsReportedAndChangesNothing) {
    physics->SetGravity(vec3(0));
    Entity* e = Box("Crate", vec3(0), vec3(1), true);
    auto* rb = e->GetComponent<Rigidbody>();
    // The step after this makes 3 the last good mass, the value that each bad one below must fall
    // back to.
    rb->mass = 3;
    Steps(1);
    LogCapture cap;
    const float badMasses[] = {0.0f, -2.0f, NAN, INFINITY};
    for (float m : badMasses) {
        // Mass is a plain field, so the assignment itself checks nothing; the bad value is caught
        // and replaced during the step.
        rb->mass = m;
        Steps(1);
        EXPECT_EQ(rb->mass, 3) << m;
    }
    EXPECT_TRUE(cap.ContainsError("Rigidbody on Crate: mass"));
    rb->AddForce(vec3(NAN, 0, 0), ForceMode::Impulse);
    rb->AddTorque(vec3(0, INFINITY, 0));
    rb->SetVelocity(vec3(NAN));
    rb->AddExplosionForce(NAN, vec3(0), 1);
    rb->drag = -1;
    Steps(1);
    // A negative drag becomes 0, unlike a bad mass, which goes back to the last good value.
    EXPECT_EQ(rb->drag, 0);
    EXPECT_TRUE(cap.ContainsError("the force is not a finite number"));
    EXPECT_TRUE(cap.ContainsError("the torque is not a finite number"));
    EXPECT_TRUE(cap.ContainsError("the velocity is not a finite number"));
    EXPECT_TRUE(cap.ContainsError("the explosion has a non-finite value"));
    EXPECT_TRUE(cap.ContainsError("drag -1"));
    // This also catches a NaN that slipped through, because NaN compares unequal to 0.
    EXPECT_EQ(rb->Velocity(), vec3(0));
    // A non-finite placement leaves the body where it was; the next finite one is taken.
    e->transform.SetPosition(vec3(NAN, 0, 0));
    Steps(1);
    EXPECT_TRUE(cap.ContainsError("Rigidbody on Crate: its transform is not finite"));
    EXPECT_EQ(e->transform.Position(), vec3(0));
    e->transform.SetPosition(vec3(4, 0, 0));
    Steps(1);
    EXPECT_EQ(e->transform.Position(), vec3(4, 0, 0));
    EXPECT_EQ(rb->Velocity(), vec3(0));
}

TEST_F(PhysicsTest, SecondBodyOnOneEntityIsRefused) {
    Entity* e = Box("Twice", vec3(0), vec3(1), true);
    LogCapture cap;
    // The component is still created and returned, but it stays out of the world, so callers get a
    // valid pointer to a body that does nothing.
    auto* second = e->AddComponent<Rigidbody>();
    EXPECT_TRUE(cap.ContainsError("Rigidbody on Twice: the entity already has a Rigidbody"));
    EXPECT_FALSE(second->InWorld());
    EXPECT_EQ(physics->BodyCount(), 1u);
}

// The toppling spin moves a piece's top level and away from the point it falls from, at the speed
// asked for; straight under that point it falls along the fallback; no speed or no level way: none.
TEST(ToppleSpin, TopFallsLevelAndAwayFromThePoint) {
    struct Case {
        const char* what;
        vec3 centre, from, fallback;
        float speed;
        vec3 topMoves;  // the way the piece's top point moves, zero for no spin
    };
    // Only the level part of centre minus from counts: (5, 0, 0) seen from (-1, 7, 0) gives (6, 0,
    // 0), so the top moves along +x. Straight above, that part is zero and the fallback (0, 0.5,
    // -4) is flattened to -z.
    const Case cases[] = {
        {"from the front", vec3(0, 0, 2), vec3(0, 1, 0), vec3(1, 0, 0), 3, vec3(0, 0, 1)},
        {"from the left, height ignored", vec3(5, 0, 0), vec3(-1, 7, 0), vec3(0, 0, 1), 2, vec3(1, 0, 0)},
        {"from straight above", vec3(1, 0, 1), vec3(1, 3, 1), vec3(0, 0.5f, -4), 3, vec3(0, 0, -1)},
        {"no speed", vec3(0, 0, 2), vec3(0, 1, 0), vec3(1, 0, 0), 0, vec3(0)},
        {"not a speed", vec3(0, 0, 2), vec3(0, 1, 0), vec3(1, 0, 0), NAN, vec3(0)},
        {"above, fallback upright", vec3(0), vec3(0, 2, 0), vec3(0, 1, 0), 3, vec3(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vec3 spin = ToppleSpin(c.centre, c.from, c.fallback, c.speed);
        EXPECT_NEAR(spin.y, 0, 1e-6f) << "about a level axis";
        // A point one unit up moves at spin × up. In the first case a spin of (3, 0, 0) gives (0,
        // 0, 3), so the top goes along +z at speed 3.
        const vec3 top = glm::cross(spin, vec3(0, 1, 0));
        // A NaN speed has to be replaced by 0 here, because NaN * 0 is still NaN and the expected
        // value could never match.
        const float speed = std::isfinite(c.speed) ? c.speed : 0;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(top[i], c.topMoves[i] * speed, 1e-5f);
    }
}

}  // namespace
}  // namespace engine::test
