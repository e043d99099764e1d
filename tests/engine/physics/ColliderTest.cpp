/*
 * Follows colliders from the data they are given to the shape that stands in the world: which
 * meshes are refused, how shapes answer to scale, edits, reparenting and bodies that come and go,
 * and how fields load from templates. Results are read mostly from outside, by raycast distances,
 * resting heights and captured log lines, so a wrong shape shows as a wrong number. Where a test
 * edits a live transform or field, it runs a step or Physics::SyncTransforms before reading the
 * result. The last test needs no world and checks the layer and tag settings in the project's
 * assets.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/data/TemplateLoader.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;

// The eight corners of a cube of side `s` with its lowest corner at `origin`, and its 12 triangles.
std::vector<vec3> CubePoints(const vec3& origin, float s) {
    std::vector<vec3> out;
    // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, so i = 5 gives origin + s * (1, 0, 1).
    // The triangle list below counts on this order; change both together.
    for (int i = 0; i < 8; ++i) out.push_back(origin + s * vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    return out;
}
// Two triangles per face, in the order low z, high z, low y, high y, low x, high x, each wound
// counter-clockwise as seen from outside. The first, 0 2 1, has its normal along -z.
const std::vector<uint32_t> kCubeTriangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

TEST_F(PhysicsTest, DegenerateMeshesAreReportedAndLeftOut) {
    struct Case {
        const char* what;
        bool convex;
        std::vector<vec3> points;
        std::vector<uint32_t> indices;
        const char* error;
    };
    // Each case fails for a single reason. The repeated points are five entries but three distinct
    // ones, while the flat square has five distinct points, enough to pass the count, and fails
    // only on flatness. Convex cases leave the index list empty, as a hull needs points alone.
    const std::vector<Case> cases = {
        {"three points",
         true,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {},
         "at least four distinct points (it has 3)"},
        {"repeated points", true, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {}, "(it has 3)"},
        {"flat square",
         true,
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0.5f, 0, 0.5f}},
         {},
         "points are flat"},
        {"not finite",
         true,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}},
         {},
         "vertex is not a finite number"},
        {"no triangle list", false, CubePoints(vec3(0), 1), {0, 1, 2, 3}, "needs a triangle list"},
        {"index beyond the vertices",
         false,
         CubePoints(vec3(0), 1),
         {0, 1, 9},
         "index 9 is beyond the 8 vertices"},
        {"no area",
         false,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {0, 1, 2},
         "no triangle of the mesh has an area"},
    };
    Ground();
    for (const Case& c : cases) {
        // A capture for each case, so an error logged for an earlier one cannot satisfy the checks
        // of this one.
        LogCapture cap;
        Entity* e = world.CreateEntity("Piece");
        e->transform.SetPosition(vec3(0, 2, 0));
        auto* mesh = e->AddComponent<MeshCollider>();
        mesh->convex = c.convex;
        // Counted after the component is added and before it gets its mesh, so a difference later
        // can only come from SetMesh.
        const int objects = physics->BulletObjectCount();
        mesh->SetMesh(c.points, c.indices);
        EXPECT_TRUE(cap.ContainsError("MeshCollider on Piece: ")) << c.what;
        EXPECT_TRUE(cap.ContainsError(c.error)) << c.what;
        EXPECT_FALSE(mesh->InWorld()) << c.what;
        EXPECT_EQ(physics->BulletObjectCount(), objects) << c.what;
        EXPECT_EQ(mesh->GetBounds().extents, vec3(0)) << c.what;
        // With a body as well: the body falls with no shape, nothing breaks.
        e->AddComponent<Rigidbody>();
        Steps(3);
        // The ray starts at height 5, above the piece, and goes straight down through its
        // position. A shape left in the world for the refused mesh could be hit before the ground.
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(vec3(0, 5, 0), vec3(0, -1, 0), hit));
        EXPECT_EQ(hit.entity->Name(), "Ground") << c.what;
        world.DestroyImmediate(e);
    }
    // A fixed mesh brings the collider in.
    Entity* e = world.CreateEntity("Fixed");
    auto* mesh = e->AddComponent<MeshCollider>();
    mesh->convex = true;
    // Three points are refused as in the first case above; the refusal must not stick to the
    // component once it gets a usable mesh.
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetMesh(CubePoints(vec3(-0.5f), 1));
    EXPECT_TRUE(mesh->InWorld());
}

TEST_F(PhysicsTest, MeshCollidersCollideAsHullsOrTriangles) {
    // A non-convex static floor made of two triangles, and a convex cut piece whose points lie
    // away from its entity's origin, as a slicer leaves them.
    Entity* floor = world.CreateEntity("Floor");
    // Both triangles are wound to face up, toward the piece that falls on them.
    floor->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                                 {0, 2, 1, 0, 3, 2});
    Entity* piece = world.CreateEntity("Piece");
    piece->transform.SetPosition(vec3(-2.5f, 2, 0));
    auto* hull = piece->AddComponent<MeshCollider>();
    hull->convex = true;
    // The points span x 2 to 3, y 0 to 1 and z -0.5 to 0.5 from an entity at (-2.5, 2, 0), which
    // puts the middle of the hull at (0, 2.5, 0) in the world. Its underside is level with the
    // entity's origin, so at rest the entity stands at height 0.
    hull->SetMesh(CubePoints(vec3(2, 0, -0.5f), 1));
    auto* rb = piece->AddComponent<Rigidbody>();
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 0, 1e-4f);  // the hull's centroid
    EXPECT_NEAR(rb->WorldCenterOfMass().y, 2.5f, 1e-4f);
    Steps(120);
    // It lands flat on its hull, without tipping around its far-away origin.
    EXPECT_NEAR(piece->transform.Position().y, 0, 0.03f);
    EXPECT_NEAR(piece->transform.Position().x, -2.5f, 0.03f);
    EXPECT_LT(math::Angle(piece->transform.Rotation(), quat(1, 0, 0, 0)), 2.0f);
}

TEST_F(PhysicsTest, NonConvexMeshOnABodyFallsBackToItsHull) {
    Ground();
    Entity* e = world.CreateEntity("Crate");
    e->transform.SetPosition(vec3(0, 2, 0));
    LogCapture cap;
    e->AddComponent<Rigidbody>();
    auto* mesh = e->AddComponent<MeshCollider>();
    mesh->SetMesh(CubePoints(vec3(-0.5f), 1), kCubeTriangles);
    EXPECT_TRUE(cap.ContainsError("MeshCollider on Crate: a non-convex mesh cannot belong to a rigid body"));
    // Despite the error the crate must still be solid: it comes to rest with its centre half a
    // side above the ground.
    Steps(100);
    EXPECT_NEAR(e->transform.Position().y, 0.5f, 0.03f);
    // Without the body it becomes the triangles again: a ray from inside the cube hits its faces.
    world.DestroyImmediate(e->GetComponent<Rigidbody>());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(e->transform.Position(), vec3(1, 0, 0), hit));
    EXPECT_NEAR(hit.distance, 0.5f, 1e-2f);
}

TEST_F(PhysicsTest, CollidersJoinTheNearestBodyAndFollowReparenting) {
    Entity* body = Box("Body", vec3(0, 10, 0), vec3(1), true);
    auto* rb = body->GetComponent<Rigidbody>();
    rb->useGravity = false;
    Entity* prop = Box("Prop", vec3(5, 0, 0));
    auto* propCollider = prop->GetComponent<BoxCollider>();
    EXPECT_EQ(propCollider->AttachedRigidbody(), nullptr);
    prop->SetParent(body);
    Physics::SyncTransforms();
    EXPECT_EQ(propCollider->AttachedRigidbody(), rb);
    // SetParent keeps the prop where it stood in the world, so two equal boxes at x = 0 and x = 5
    // balance at 2.5.
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 2.5f, 1e-4f);
    // With gravity off the speed stays at 1, so ten steps raise both by 10 * kStep; the prop
    // started at height 0.
    rb->SetVelocity(vec3(0, 1, 0));
    Steps(10);
    EXPECT_NEAR(prop->transform.Position().y, 10 * kStep, 1e-3f);  // carried along
    // A body of its own is nearer than the parent's.
    auto* own = prop->AddComponent<Rigidbody>();
    EXPECT_EQ(propCollider->AttachedRigidbody(), own);
    // Detached before its own body is destroyed: while still a child, the prop would have the
    // parent's body as its nearest one and not end up static.
    prop->SetParent(nullptr);
    world.DestroyImmediate(own);
    EXPECT_EQ(propCollider->AttachedRigidbody(), nullptr);
    Steps(1);
    const vec3 left = prop->transform.Position();
    Steps(5);
    // Compared exactly, without a tolerance, since the simulation must not move a static collider
    // at all.
    EXPECT_EQ(prop->transform.Position(), left);  // static again
}

TEST_F(PhysicsTest, StaticCollidersFollowTheirTransforms) {
    Entity* wall = Box("Wall", vec3(0, 0, 5));
    wall->transform.SetPosition(vec3(0, 0, 8));
    wall->transform.SetLocalScale(vec3(1, 1, 4));
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(vec3(0), vec3(0, 0, 1), hit));
    // The unit box stretched four times reaches 2 to either side of z = 8, so its near face is at
    // 6.
    EXPECT_NEAR(hit.distance, 6, 1e-3f);
    LogCapture cap;
    wall->transform.SetPosition(vec3(INFINITY, 0, 0));
    wall->transform.SetLocalScale(vec3(NAN));
    // A transform that is not finite is reported and the collider keeps its last good placement,
    // which is why the ray below still measures 6.
    Steps(1);
    EXPECT_TRUE(cap.ContainsError("BoxCollider on Wall: its transform is not finite"));
    ASSERT_TRUE(Physics::Raycast(vec3(0), vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 6, 1e-3f);
}

TEST_F(PhysicsTest, ShapeEditsAndScaleTakeEffectAtTheNextStep) {
    Entity* ball = Sphere("Ball", vec3(0, 0, 5), 0.5f, false);
    auto* sphere = ball->GetComponent<SphereCollider>();
    // A miss gives -1, which matches none of the distances expected below, so a shape missing from
    // the world fails the check as well.
    auto hitDistance = [] {
        RaycastHit hit;
        return Physics::Raycast(vec3(0), vec3(0, 0, 1), hit) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(hitDistance(), 4.5f, 1e-3f);
    sphere->radius = 1;
    Steps(1);
    EXPECT_NEAR(hitDistance(), 4, 1e-3f);
    ball->transform.SetLocalScale(vec3(2, 1, 1));  // the largest component wins
    Steps(1);
    // Radius 1 times the largest component, 2, puts the front at 5 - 2 = 3. The scale is along x
    // while the ray runs along z, so scaling each axis by itself would still give 4.
    EXPECT_NEAR(hitDistance(), 3, 1e-3f);
    Entity* capsule = world.CreateEntity("Capsule");
    // Stands between the ray's start and the ball, so from here on the distances are those of the
    // capsule.
    capsule->transform.SetPosition(vec3(0, 0, 2));
    auto* c = capsule->AddComponent<CapsuleCollider>();
    c->direction = CapsuleDirection::Z;
    Steps(1);
    EXPECT_NEAR(hitDistance(), 1, 1e-3f);  // height 2 along Z
    // Scale along the axis shortens the height to 2 * 0.5 = 1, while the radius follows the other
    // two axes and stays 0.5. Height is then twice the radius, so no straight part is left and the
    // front is at 2 - 0.5 = 1.5.
    capsule->transform.SetLocalScale(vec3(1, 1, 0.5f));
    Steps(1);
    EXPECT_NEAR(hitDistance(), 1.5f, 1e-3f);  // the ends stay round: length 1, radius 0.5
    EXPECT_NEAR(c->GetBounds().extents.z, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, ComponentsLoadFromTemplatesWithTheirFields) {
    const char* json = R"({
      "name": "Crate", "layer": 13, "position": [0, 3, 0],
      "components": [
        {"type": "Rigidbody", "fields": {"mass": 2.5, "drag": 0.5, "angularDrag": 0.1, "useGravity": true,
                                         "isKinematic": false, "interpolate": true, "freezeRotationX": true,
                                         "freezeRotationZ": true}},
        {"type": "BoxCollider", "fields": {"size": [1, 2, 1], "center": [0, 1, 0], "friction": 0.2}}
      ],
      "children": [
        {"name": "Sensor", "components": [{"type": "SphereCollider", "fields": {"radius": 2, "isTrigger": true}}]},
        {"name": "Handle", "components": [{"type": "CapsuleCollider",
                                           "fields": {"radius": 0.1, "height": 1, "direction": "X"}}]},
        {"name": "Piece", "components": [{"type": "MeshCollider", "fields": {"convex": true}}]}
      ]
    })";
    LogCapture cap;
    std::shared_ptr<Template> tpl = TemplateLoader::FromJson(json, "test crate");
    // The last captured line goes into the failure message, so a template that does not load says
    // why.
    ASSERT_TRUE(tpl && tpl->Root()) << (cap.lines.empty() ? "" : cap.lines.back().text);
    Entity* crate = world.Instantiate(tpl.get());
    auto* rb = crate->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass, 2.5f);
    EXPECT_TRUE(rb->interpolate);
    EXPECT_EQ(rb->Constraints(),
              RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->center, vec3(0, 1, 0));
    EXPECT_EQ(crate->Find("Handle")->GetComponent<CapsuleCollider>()->direction, CapsuleDirection::X);
    EXPECT_TRUE(crate->Find("Sensor")->GetComponent<SphereCollider>()->isTrigger);
    EXPECT_TRUE(rb->InWorld());
    // The handle has no body of its own, so its collider belongs to the crate's.
    EXPECT_EQ(crate->Find("Handle")->GetComponent<Collider>()->AttachedRigidbody(), rb);
    EXPECT_FALSE(crate->Find("Piece")->GetComponent<Collider>()->InWorld());  // no mesh yet
    EXPECT_FALSE(cap.ContainsError(""));
    Steps(10);
    // Only rotation is frozen, so the crate must have fallen from its starting height of 3.
    EXPECT_LT(crate->transform.Position().y, 3);

    // Names that templates may use as field keys. Renaming a field in code without changing the
    // templates that use it is what this table is there to catch.
    const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
        {"Rigidbody",
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "interpolate", "freezePositionX",
          "freezePositionY", "freezePositionZ", "freezeRotationX", "freezeRotationY", "freezeRotationZ"}},
        {"BoxCollider", {"isTrigger", "friction", "bounciness", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "convex", "sharedMesh"}},
    };
    for (const auto& [type, names] : expected) {
        std::unique_ptr<Component> c = ComponentRegistry::Create(type);
        ASSERT_NE(c, nullptr) << type;
        std::vector<std::string> listed;
        for (const Field& f : ListFields(*c)) listed.push_back(f.name);
        // A superset check: new fields may be added freely, but one that is renamed or removed
        // fails here.
        EXPECT_THAT(listed, IsSupersetOf(names)) << type;
    }
}

TEST_F(PhysicsTest, CopiesOfALiveEntityShareItsCollisionMesh) {
    Entity* piece = world.CreateEntity("Piece");
    auto* mesh = piece->AddComponent<MeshCollider>();
    mesh->convex = true;
    mesh->SetMesh(CubePoints(vec3(-0.5f), 1));
    // Placed 10 units from the source, so the ray going down at x = 10 can only meet a shape that
    // the copy has in the world itself.
    Entity* copy = world.Instantiate(piece, vec3(10, 0, 0), quat(1, 0, 0, 0));
    auto* copied = copy->GetComponent<MeshCollider>();
    // Compares pointers: both colliders must hold the one mesh, not two with equal contents.
    EXPECT_EQ(copied->GetMesh(), mesh->GetMesh());
    EXPECT_TRUE(copied->InWorld());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(vec3(10, 5, 0), vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.entity.Get(), copy);
}

// A slicer's piece: a body and a mesh collider taking the entity's mesh, marked convex just after
// being added, then blown away at once.
TEST_F(PhysicsTest, MeshColliderOfACutPieceTakesItsMeshFilterMesh) {
    // Without gravity the blast is the only thing that changes the piece's velocity.
    physics->SetGravity(vec3(0));
    auto cube = std::make_shared<Mesh>();
    cube->vertices = CubePoints(vec3(-1), 2);
    cube->subMeshes = {SubMesh{kCubeTriangles}};
    LogCapture cap;
    Entity* piece = world.CreateEntity("Piece");
    piece->transform.SetPosition(vec3(5, 0, 0));
    piece->AddComponent<MeshFilter>()->SetMesh(cube);
    auto* rb = piece->AddComponent<Rigidbody>();
    rb->interpolate = true;
    auto* mesh = piece->AddComponent<MeshCollider>();
    mesh->convex = true;
    rb->AddExplosionForce(150, vec3(0), 20, 0, ForceMode::Force);
    Steps(1);
    // Between AddComponent and convex = true the collider is a non-convex mesh on a body, which is
    // reported as an error when it lasts. Here that passing state must not log anything. The
    // message with front() is built only when the check fails, so it is not reached on an empty
    // list.
    EXPECT_TRUE(cap.lines.empty()) << cap.lines.front().text;
    EXPECT_EQ(mesh->GetMesh(), cube.get());
    EXPECT_TRUE(mesh->InWorld());
    EXPECT_EQ(mesh->AttachedRigidbody(), rb);
    EXPECT_NEAR(mesh->GetBounds().extents.x, 1, 1e-5f);
    // Nearest point of the piece is 4 from the blast: 150 * (1 - 4/20) newtons for one step.
    EXPECT_NEAR(rb->Velocity().x, 150 * 0.8f * kStep, 1e-3f);
    // A mesh grown in place is noticed by its size.
    cube->vertices = CubePoints(vec3(-2), 4);
    // The list would otherwise still hold 8 vertices and the edit would go unnoticed. The ninth
    // lies at the centre, inside the hull, so it changes the count but not the extents.
    cube->vertices.push_back(vec3(0));
    Steps(1);
    EXPECT_NEAR(mesh->GetBounds().extents.x, 2, 1e-5f);
}

TEST(PhysicsProjectSettings, AssetsDefineTheGameLayersAndTags) {
    ProjectSettings settings;
    ASSERT_TRUE(settings.Load(std::string(STILLCUT_ASSETS_DIR) + "/ProjectSettings.json"));
    EXPECT_EQ(settings.LayerFromName("Default"), 0);
    // These layers are used by number in the pairs below, so each must at least have a name in the
    // file.
    for (int layer : {9, 13, 15}) EXPECT_FALSE(settings.layers[size_t(layer)].empty()) << layer;
    EXPECT_THAT(settings.tags, IsSupersetOf({"Ground", "Cuttable"}));
    // The mask has one bit per layer, and all are set but the one of Ignore Raycast.
    EXPECT_EQ(settings.DefaultRaycastLayers(), ~(1u << settings.LayerFromName("Ignore Raycast")));
    // Loose debris (13) lands on the ground, on other debris (a robot's wreck blocks pile up), on
    // large cut pieces (9) and on enemies (which it kills); never on the player.
    struct Pair {
        int a, b;
        bool collide;
    };
    const Pair pairs[] = {{13, settings.LayerFromName("Player"), false},
                          {13, 13, true},
                          {13, 0, true},
                          {13, 9, true},
                          {13, settings.LayerFromName("Enemy"), true},
                          {9, 9, true},
                          {9, 0, true}};
    for (const Pair& p : pairs) EXPECT_EQ(settings.LayersCollide(p.a, p.b), p.collide) << p.a << " and " << p.b;
}

}  // namespace
}  // namespace engine::test
