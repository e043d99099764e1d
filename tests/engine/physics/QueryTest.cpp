/*
 * Checks rays and overlap queries by the names of the entities they report. RayTest lines boxes up
 * along +Z and its Hit helper turns a ray into a name or "none", while the overlap tests pass the
 * found colliders through Names and compare the set. Queries read the physics state rather than
 * the transforms, so a test that moves an entity or changes its layer syncs or steps before it
 * asks again.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

using ::testing::UnorderedElementsAre;

// Duplicates stay in the list, so a collider that a query reports twice makes the comparison fail.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (Collider* c : colliders) out.push_back(c->GetEntity()->Name());
    std::sort(out.begin(), out.end());
    return out;
}

// Along +Z from the origin: a trigger at 3, a body at 6, a static box at 10 (unit boxes).
class RayTest : public PhysicsTest {
protected:
    // The base SetUp has to run first, since it resets the static query flags. With half sizes of
    // 0.5 the near faces lie at z = 2.5, 5.5 and 9.5, which are the distances expected below.
    void SetUp() override {
        PhysicsTest::SetUp();
        Box("Trigger", vec3(0, 0, 3))->GetComponent<BoxCollider>()->isTrigger = true;
        // Without gravity the body stays on the ray's line in tests that run steps.
        Box("Near", vec3(0, 0, 6), vec3(1), true)->GetComponent<Rigidbody>()->useGravity = false;
        Box("Far", vec3(0, 0, 10));
    }
    // On a miss the distance is left untouched, so a caller sees the value it put there.
    std::string Hit(const vec3& origin, float length, QueryTriggerInteraction q,
                    LayerMask mask = LayerMask::Everything(), float* distance = nullptr) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, vec3(0, 0, 1), hit, length, mask, q)) return "none";
        if (distance) *distance = hit.distance;
        return hit.entity->Name();
    }
};

TEST_F(RayTest, FindsTheNearestColliderAndSkipsTriggersWhenTold) {
    using Q = QueryTriggerInteraction;
    // The global flag is what queriesHitTriggers is set to. It decides the result only for
    // UseGlobal; the rows with Ignore and Collide must come out the same whatever it says.
    struct Case {
        vec3 origin;
        float length;
        Q triggers;
        bool global;
        const char* expected;
        float distance;
    };
    // A length of 5 stops short of Near's face at 5.5. A length of 9.6 reaches Far as well (9.5),
    // and the nearer one must win. From z = 6 the ray starts inside Near, which is not reported,
    // and meets Far after 9.5 - 6 = 3.5. The last two rows start behind the whole line and above
    // it.
    const Case cases[] = {
        {vec3(0), Physics::kInfinity, Q::Ignore, true, "Near", 5.5f},
        {vec3(0), Physics::kInfinity, Q::Collide, false, "Trigger", 2.5f},
        {vec3(0), Physics::kInfinity, Q::UseGlobal, true, "Trigger", 2.5f},
        {vec3(0), Physics::kInfinity, Q::UseGlobal, false, "Near", 5.5f},
        {vec3(0), 5.0f, Q::Ignore, true, "none", 0},
        {vec3(0), 9.6f, Q::Ignore, true, "Near", 5.5f},
        {vec3(0, 0, 6), Physics::kInfinity, Q::Ignore, true, "Far", 3.5f},  // starts inside Near
        {vec3(0, 0, 11), Physics::kInfinity, Q::Collide, true, "none", 0},
        {vec3(0, 2, 0), Physics::kInfinity, Q::Collide, true, "none", 0},
    };
    for (const Case& c : cases) {
        Physics::queriesHitTriggers = c.global;
        float distance = -1;
        EXPECT_EQ(Hit(c.origin, c.length, c.triggers, LayerMask::Everything(), &distance), c.expected)
            << c.origin.z << " " << c.length << " " << int(c.triggers);
        // Rows that expect a miss hold 0 here and have no distance to compare.
        if (c.distance > 0) {
            EXPECT_NEAR(distance, c.distance, 1e-3f);
        }
    }
}

TEST_F(RayTest, ReportsPointNormalAndBody) {
    RaycastHit hit;
    // The direction has length 2 on purpose: callers need not normalise it, and the point must
    // still lie on the face at z = 5.5.
    ASSERT_TRUE(Physics::Raycast(vec3(0.2f, 0.1f, 0), vec3(0, 0, 2), hit, Physics::kInfinity,
                                 LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    EXPECT_EQ(hit.rigidbody.Get(), world.Find("Near")->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.collider.Get(), world.Find("Near")->GetComponent<BoxCollider>());
}

TEST_F(RayTest, LayerMasksAndDefaultRaycastLayersFilter) {
    world.Find("Near")->SetLayer(9);
    world.Find("Far")->SetLayer(2);  // "Ignore Raycast"
    // Keeps the trigger at z = 3 from answering first, as the calls below use UseGlobal.
    Physics::queriesHitTriggers = false;
    Physics::SyncTransforms();  // layer changes are picked up at sync
    EXPECT_EQ(Hit(vec3(0), Physics::kInfinity, QueryTriggerInteraction::UseGlobal, LayerMask::Layer(9)),
              "Near");
    // The mask leaves out only layer 9, so Near is skipped. Far is found although it is on layer
    // 2, because an explicit mask replaces the default one.
    EXPECT_EQ(Hit(vec3(0), Physics::kInfinity, QueryTriggerInteraction::UseGlobal, LayerMask{~(1u << 9)}),
              "Far");
    // Starting at z = 7 leaves only Far ahead, and the default mask excludes its layer.
    EXPECT_EQ(Hit(vec3(0, 0, 7), Physics::kInfinity, QueryTriggerInteraction::UseGlobal,
                  Physics::DefaultRaycastLayers()),
              "none");
    EXPECT_EQ(Physics::DefaultRaycastLayers().value, ~(1u << 2));
}

TEST_F(RayTest, SeesCollidersAddedAndRemovedAtOnce) {
    // No sync follows the adding, disabling and destroying here: these reach the queries
    // immediately, unlike a changed position or layer.
    Entity* wall = Box("Wall", vec3(0, 0, 1));
    EXPECT_EQ(Hit(vec3(0), Physics::kInfinity, QueryTriggerInteraction::Ignore), "Wall");
    wall->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(Hit(vec3(0), Physics::kInfinity, QueryTriggerInteraction::Ignore), "Near");
    world.DestroyImmediate(world.Find("Near"));
    EXPECT_EQ(Hit(vec3(0), Physics::kInfinity, QueryTriggerInteraction::Ignore), "Far");
    // A moved transform is seen after a sync (or the next step).
    world.Find("Far")->transform.SetPosition(vec3(0, 0, 20));
    float distance = 0;
    Physics::SyncTransforms();
    EXPECT_EQ(
        Hit(vec3(0), Physics::kInfinity, QueryTriggerInteraction::Ignore, LayerMask::Everything(), &distance),
        "Far");
    EXPECT_NEAR(distance, 19.5f, 1e-3f);
}

TEST_F(RayTest, FindsBodiesWhereTheLastStepLeftThem) {
    Entity* ball = Sphere("Ball", vec3(0, 5, 1.5f), 0.25f);
    Steps(30);
    const float y = ball->transform.Position().y;
    RaycastHit hit;
    // No sync is needed after steps. The ray comes straight down, so it meets the top of the ball,
    // one radius (0.25) above its centre.
    ASSERT_TRUE(Physics::Raycast(vec3(0, 10, 1.5f), vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.entity.Get(), ball);
    EXPECT_NEAR(hit.point.y, y + 0.25f, 1e-3f);
}

TEST_F(PhysicsTest, GroundedRayFromInsideTheCharacterHitsOnlyTheGround) {
    Ground();
    Entity* player = world.CreateEntity("Player");
    player->transform.SetPosition(vec3(0, 1, 0));
    auto* capsule = player->AddComponent<CapsuleCollider>();
    player->AddComponent<Rigidbody>()->isKinematic = true;
    // The usual grounded check: half the capsule's height plus a small margin. The ground's top is
    // at y = 0, so the reach must cover 1 from the first position but fall short of 1.5 from the
    // second. The ray starts inside the player's own capsule, which must not count as a hit.
    const float reach = capsule->GetBounds().extents.y + 0.2f;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(player->transform.Position(), -player->transform.Up(), hit, reach));
    EXPECT_EQ(hit.entity->Name(), "Ground");
    player->transform.SetPosition(vec3(0, 1.5f, 0));
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(player->transform.Position(), -player->transform.Up(), reach));
}

// OverlapBox takes half extents, so the long thin box reaches 3 along its own X but only 0.2 along
// its own Z. Turned by 45 degrees, its world bounds reach (3 + 0.2) * 0.707 = 2.26 in x and z.
// Across, centred at about 1.77 on both axes, lies within those bounds, so a test of bounds alone
// would report it wrongly.
TEST_F(PhysicsTest, OrientedBoxOverlapUsesTheRotation) {
    const quat turn = math::Euler(0, 45, 0);
    const vec3 along = turn * vec3(1, 0, 0);
    const vec3 across = turn * vec3(0, 0, 1);
    Box("Along", along * 2.5f, vec3(0.5f));
    Box("Across", across * 2.5f, vec3(0.5f));  // inside the query's world box, outside the box itself
    Box("Above", vec3(0, 3, 0), vec3(0.5f));
    EXPECT_THAT(Names(Physics::OverlapBox(vec3(0), vec3(3, 0.5f, 0.2f), turn)),
                UnorderedElementsAre("Along"));
    EXPECT_THAT(Names(Physics::OverlapBox(vec3(0), vec3(3, 0.5f, 3))),
                UnorderedElementsAre("Across", "Along"));
    // The slab spans y from 1.3 to 1.7, between the tops of the lower boxes (0.25) and the bottom
    // of Above (2.75).
    EXPECT_TRUE(Physics::OverlapBox(vec3(0, 1.5f, 0), vec3(1, 0.2f, 1)).empty());
}

TEST_F(PhysicsTest, OverlapsFilterByLayerAndTriggerAndCoverEveryShape) {
    Box("Box", vec3(2, 0, 0));
    Sphere("Ball", vec3(-2, 0, 0), 0.5f, false);
    Entity* capsule = world.CreateEntity("Capsule");
    capsule->transform.SetPosition(vec3(0, 0, 2));
    capsule->AddComponent<CapsuleCollider>()->direction = CapsuleDirection::X;
    Entity* hull = world.CreateEntity("Hull");
    hull->transform.SetPosition(vec3(0, 0, -2));
    hull->AddComponent<MeshCollider>()->convex = true;
    // Four points make a tetrahedron whose tip points at the origin, so its nearest point is at z
    // = -1.5.
    hull->GetComponent<MeshCollider>()->SetMesh(
        {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0, 0.5f}});
    Entity* terrain = world.CreateEntity("Terrain");
    terrain->transform.SetPosition(vec3(0, -3, 0));
    // The one mesh here that is not convex: a flat square of two triangles, wound to face up,
    // lying at y = -3 in the world.
    terrain->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                                   {0, 2, 1, 0, 3, 2});
    Entity* zone = Box("Zone", vec3(0, 0, 0), vec3(0.5f), false, 9);
    zone->GetComponent<BoxCollider>()->isTrigger = true;

    // Box, Ball and Hull begin 1.5 from the origin, within 2.4, and the terrain is 3 away. The
    // smaller radius of 1.4 further down stops short of the shapes and leaves only the zone at the
    // centre.
    EXPECT_THAT(Names(Physics::OverlapSphere(vec3(0), 2.4f)),
                UnorderedElementsAre("Ball", "Box", "Capsule", "Hull", "Zone"));
    EXPECT_THAT(Names(Physics::OverlapSphere(vec3(0), 2.4f, LayerMask::Everything(),
                                             QueryTriggerInteraction::Ignore)),
                UnorderedElementsAre("Ball", "Box", "Capsule", "Hull"));
    EXPECT_THAT(Names(Physics::OverlapSphere(vec3(0), 2.4f, LayerMask::Layer(9))),
                UnorderedElementsAre("Zone"));
    EXPECT_THAT(Names(Physics::OverlapSphere(vec3(0), 1.4f)), UnorderedElementsAre("Zone"));
    // Box queries against each kind: a thin slab through each shape's centre.
    EXPECT_THAT(Names(Physics::OverlapBox(vec3(0, 0, 2), vec3(3, 0.1f, 0.1f))),
                UnorderedElementsAre("Capsule"));
    EXPECT_THAT(Names(Physics::OverlapBox(vec3(0, 0, -2), vec3(0.1f))), UnorderedElementsAre("Hull"));
    // This box straddles the terrain's surface at y = -3. The next one ends at y = -2.3, 0.7 above
    // it, and must find nothing.
    EXPECT_THAT(Names(Physics::OverlapBox(vec3(4, -3, 4), vec3(0.3f))), UnorderedElementsAre("Terrain"));
    EXPECT_TRUE(Physics::OverlapBox(vec3(4, -2, 4), vec3(0.3f)).empty());
    // A box just past the hull's slanted face misses it though it overlaps the hull's bounds.
    EXPECT_TRUE(Physics::OverlapBox(vec3(0.45f, 0.4f, -2.4f), vec3(0.05f)).empty());
}

// Both boxes belong to one body through their parent, yet a query reports colliders, not bodies,
// and filters them by their own layers.
TEST_F(PhysicsTest, OverlapFindsEachColliderOfACompoundBodyOnce) {
    Entity* body = world.CreateEntity("Body");
    body->AddComponent<Rigidbody>()->useGravity = false;
    Box("A", vec3(-1, 0, 0), vec3(1), false, 0, body);
    Box("B", vec3(1, 0, 0), vec3(1), false, 9, body);
    EXPECT_THAT(Names(Physics::OverlapBox(vec3(0), vec3(2, 1, 1))), UnorderedElementsAre("A", "B"));
    EXPECT_THAT(Names(Physics::OverlapBox(vec3(0), vec3(2, 1, 1), quat(1, 0, 0, 0), LayerMask::Layer(9))),
                UnorderedElementsAre("B"));
    // The overload that fills a caller's vector replaces what was in it: three old entries go in,
    // and just the one hit comes out.
    std::vector<Collider*> reused{nullptr, nullptr, nullptr};
    EXPECT_EQ(Physics::OverlapSphere(vec3(-1, 0, 0), 0.2f, reused), 1u);
    EXPECT_EQ(reused.size(), 1u);
}

TEST_F(PhysicsTest, BoundsAndClosestPoint) {
    Entity* e = Box("Crate", vec3(1, 2, 3), vec3(2, 1, 1));
    e->transform.SetLocalScale(vec3(2, 1, 1));
    // The centre is in local space and is scaled too: 0.5 * 2 moves it by 1, from x = 1 to 2. The
    // size of 2 becomes 4, half of which is the extent of 2, so the box spans x from 0 to 4 and
    // the point at 10 is clamped to 4.
    e->GetComponent<BoxCollider>()->center = vec3(0.5f, 0, 0);
    const Bounds b = e->GetComponent<BoxCollider>()->GetBounds();
    EXPECT_NEAR(b.center.x, 2, 1e-5f);
    EXPECT_NEAR(b.extents.x, 2, 1e-5f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
    EXPECT_EQ(b.ClosestPoint(vec3(10, 2, 3)), vec3(4, 2, 3));
    EXPECT_EQ(b.ClosestPoint(vec3(2, 2, 3)), vec3(2, 2, 3));
    e->transform.SetEulerAngles(vec3(0, 90, 0));  // the long side now runs along Z
    const Bounds turned = e->GetComponent<BoxCollider>()->GetBounds();
    EXPECT_NEAR(turned.extents.z, 2, 1e-4f);
    EXPECT_NEAR(turned.extents.x, 0.5f, 1e-4f);
    // The centre's offset of 1 turns with the box, from X onto Z. The check leaves its sign open.
    EXPECT_NEAR(std::abs(turned.center.z - 3), 1, 1e-4f);
    Entity* s = Sphere("Ball", vec3(0), 0.5f, false);
    s->transform.SetLocalScale(vec3(1, 3, 1));
    // A sphere stays round under uneven scale by taking the largest axis: 0.5 * 3 = 1.5, even
    // along x, where the scale is 1.
    EXPECT_NEAR(s->GetComponent<SphereCollider>()->GetBounds().extents.x, 1.5f, 1e-5f);
}

TEST_F(PhysicsTest, BadQueryInputIsReported) {
    Box("Box", vec3(0));
    LogCapture cap;
    // In turn: a NaN origin, a direction of zero length, a negative ray length, infinite extents,
    // a zero quaternion and a NaN radius. They must end as a miss plus a logged error. The valid
    // ray at the end shows that the box could be hit, so the misses come from the input.
    EXPECT_FALSE(Physics::Raycast(vec3(NAN), vec3(0, 0, 1)));
    EXPECT_FALSE(Physics::Raycast(vec3(0, 0, -3), vec3(0)));
    EXPECT_FALSE(Physics::Raycast(vec3(0, 0, -3), vec3(0, 0, 1), -1.0f));
    EXPECT_TRUE(Physics::OverlapBox(vec3(0), vec3(INFINITY)).empty());
    EXPECT_TRUE(Physics::OverlapBox(vec3(0), vec3(1), quat(0, 0, 0, 0)).empty());
    EXPECT_TRUE(Physics::OverlapSphere(vec3(0), NAN).empty());
    EXPECT_TRUE(cap.ContainsError("Physics::Raycast"));
    EXPECT_TRUE(cap.ContainsError("Physics::OverlapBox"));
    EXPECT_TRUE(cap.ContainsError("Physics::OverlapSphere"));
    EXPECT_TRUE(Physics::Raycast(vec3(0, 0, -3), vec3(0, 0, 1)));  // still works afterwards
}

// A plain TEST, because the PhysicsTest fixture would bring a world with physics. Components must
// still accept calls there, and bounds come from the collider's own values: a default box has half
// extents of 0.5.
TEST(PhysicsNoWorld, QueriesFindNothingWithoutPhysics) {
    World bare(false);
    EXPECT_FALSE(Physics::Raycast(vec3(0), vec3(0, 0, 1)));
    EXPECT_TRUE(Physics::OverlapSphere(vec3(0), 1).empty());
    Entity* e = bare.CreateEntity("Box");
    auto* box = e->AddComponent<BoxCollider>();
    e->AddComponent<Rigidbody>()->AddForce(vec3(1, 0, 0));
    EXPECT_FALSE(box->InWorld());
    EXPECT_EQ(box->GetBounds().extents, vec3(0.5f));
}

}  // namespace
}  // namespace engine::test
