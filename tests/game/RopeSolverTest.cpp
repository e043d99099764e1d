/*
 * Checks the mesh that RopeSolver builds from a stroke, a list of points along which it places
 * rings copied from a template. The fixture puts one solver in a fresh World and runs a frame; a
 * test then calls Init, finds the result with Pieces and reads its geometry with MeshOf. Each
 * successful Init adds one piece under GameDate::homeMadeWeapon, so a test that builds twice finds
 * its pieces in build order. GameDate is static state shared by the tests, so it is reset before
 * and after each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "game/drawing/RopeSolver.h"
#include "game/stage/GameDate.h"

namespace game {
namespace {

using namespace engine;

// A ring of k points on a circle of radius r, counter-clockwise across the forward axis.
std::shared_ptr<Template> Ring(int k, float r = 0.1f) {
    auto tpl = std::make_shared<Template>();
    tpl->path = std::string("test/Ring").append(std::to_string(k));
    auto root = std::make_unique<Entity>("Ring");
    for (int i = 0; i < k; ++i) {
        // The index stops at k - 1, so the last point never lands on the first: with k = 6 the
        // angles are 0, 60 and so on up to 300 degrees. With k = 0 the loop body is skipped and
        // nothing is divided by zero.
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(k);
        auto child = std::make_unique<Entity>(std::string("V").append(std::to_string(i)));
        child->transform.SetLocalPosition(vec3(r * std::cos(a), r * std::sin(a), 0));
        root->AdoptChild(std::move(child));
    }
    tpl->roots.push_back(std::move(root));
    return tpl;
}

class RopeSolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameDate::Reset();
        world = std::make_unique<World>();
        solver = Builder(6);
        // The tests start after one full frame, and the registration they rely on is checked in
        // that state.
        world->Frame(1 / 30.f);
    }
    void TearDown() override {
        world.reset();
        GameDate::Reset();
    }
    // Also used to add a second solver to the same world. The ring template is set before any
    // frame runs on the new component.
    RopeSolver* Builder(int k) {
        RopeSolver* s = world->CreateEntity("HomeMadeWeaponManager")->AddComponent<RopeSolver>();
        s->ringTemplate = Asset<Template>(Ring(k));
        return s;
    }
    // Children already marked for destruction are left out, so a test can count pieces without
    // running a frame first. With no weapon the list is empty.
    std::vector<Entity*> Pieces() const {
        std::vector<Entity*> out;
        if (Entity* root = GameDate::homeMadeWeapon.Get())
            for (const auto& c : root->Children())
                if (!c->PendingDestroy()) out.push_back(c.get());
        return out;
    }
    // Accepts a null piece or one without a MeshFilter and returns null, so a test can stop at its
    // ASSERT and not crash.
    static const Mesh* MeshOf(const Entity* piece) {
        const auto* f = piece ? piece->GetComponent<MeshFilter>() : nullptr;
        return f ? f->GetMesh() : nullptr;
    }
    static std::shared_ptr<Material> Red() { return Material::Create("Red", {1, 0, 0, 1}); }

    std::unique_ptr<World> world;
    // A plain pointer into world, not owned here, so it must not be used once TearDown has
    // destroyed the world.
    RopeSolver* solver = nullptr;
};

TEST_F(RopeSolverTest, RegistersAndSurvivesSceneLoads) {
    EXPECT_EQ(GameDate::homeMadeWeaponManager.Get(), solver);
    EXPECT_EQ(solver->GetEntity()->GetScene(), &world->PersistentScene());
}

TEST_F(RopeSolverTest, ThreePointsSixChildrenGiveTwentyVerticesAndThirtySixTriangles) {
    solver->Init({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, Red());
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    const Mesh* mesh = MeshOf(pieces[0]);
    ASSERT_TRUE(mesh);
    // Three rings of 6 make 18 vertices, and the two cap centres make 20.
    EXPECT_EQ(mesh->VertexCount(), 20u);
    // Two gaps between rings, with 6 quads each and 2 triangles per quad, give 24; two caps of 6
    // triangles add 12.
    EXPECT_EQ(mesh->TriangleCount(), 36u);
    std::string error;
    EXPECT_TRUE(mesh->Validate(&error)) << error;
    // The last quad of the first ring closes back to that ring's first vertex.
    const auto& idx = mesh->subMeshes[0].indices;
    // Each quad takes 6 indices, so the sixth starts at 30. Vertices 5 and 11 are the last of
    // rings 0 and 1, and 6 and 0 are the first of rings 1 and 0.
    EXPECT_EQ((std::vector<uint32_t>{idx[30], idx[31], idx[32], idx[33], idx[34], idx[35]}),
              (std::vector<uint32_t>{5, 11, 6, 5, 6, 0}));
    // Texture coordinates: vertex 0 at (-1, 0), every ring's last vertex with v = 1, caps at the corners.
    EXPECT_EQ(mesh->uv[0], vec2(-1, 0));
    // The last vertices of the three rings are 5, 11 and 17.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(mesh->uv[static_cast<size_t>(r * 6 + 5)].y, 1.f) << "ring " << r;
    EXPECT_EQ(mesh->uv[18], vec2(0, 0));
    EXPECT_EQ(mesh->uv[19], vec2(1, 1));
    // Cap centres are the first and last points.
    EXPECT_EQ(mesh->vertices[18], vec3(0, 0, 0));
    EXPECT_EQ(mesh->vertices[19], vec3(0, 2, 0));
    EXPECT_EQ(pieces[0]->Layer(), RopeSolver::kPieceLayer);
    EXPECT_EQ(pieces[0]->GetComponent<MeshRenderer>()->MaterialFor(0)->name, "Red");
    EXPECT_EQ(GameDate::homeMadeWeapon->Name(), "homeMadeWeapon");
    EXPECT_EQ(GameDate::homeMadeWeapon->Parent(), solver->GetEntity());
}

TEST_F(RopeSolverTest, ClosedTubeEnclosesItsPrismVolumeFacingOutwards) {
    // A ring of 6 at radius 0.1 is a hexagon of area 3*sqrt(3)/2 * 0.01; a 2-long tube encloses
    // twice that, and a positive signed volume means the faces point outwards.
    solver->Init({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, Red());
    // Using at() makes a missing piece throw, which fails the test, where [] would read past the
    // end.
    const Mesh* mesh = MeshOf(Pieces().at(0));
    ASSERT_TRUE(mesh);
    // This comes to about 0.02598, so the expected volume is about 0.05196 and the tolerance of
    // 1e-4 is about 0.2 percent of it.
    const double hexagon = 3.0 * std::sqrt(3.0) / 2.0 * 0.01;
    EXPECT_NEAR(mesh->SignedVolume(), 2.0 * hexagon, 1e-4);
    // A bent stroke (a corner on the canvas plane) is closed too.
    solver->Init({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Red());
    // The straight tube is still piece 0, so the bent one is piece 1.
    EXPECT_GT(MeshOf(Pieces().at(1))->SignedVolume(), 0.0);
}

TEST_F(RopeSolverTest, RepeatedPointBuildsTheSameTube) {
    solver->Init({{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 0, 0}}, Red());
    // The same three points with the first two doubled. Both tubes must have 3 * 6 + 2 = 20
    // vertices, not the 32 that five rings would give.
    solver->Init({{0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {1, 0, 0}}, Red());
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    const Mesh* a = MeshOf(pieces[0]);
    const Mesh* b = MeshOf(pieces[1]);
    // Must stop the test on a mismatch, because the loop reads b with indices counted from a.
    ASSERT_EQ(a->VertexCount(), b->VertexCount());
    for (size_t i = 0; i < a->VertexCount(); ++i) {
        EXPECT_NEAR(glm::length(a->vertices[i] - b->vertices[i]), 0.f, 1e-6f) << "vertex " << i;
        EXPECT_EQ(a->uv[i], b->uv[i]);
    }
    EXPECT_EQ(a->subMeshes[0].indices, b->subMeshes[0].indices);
}

TEST_F(RopeSolverTest, OnePointGivesADoubleSidedDisc) {
    solver->Init({{0.3f, 0.2f, 0}}, Red());
    const Mesh* mesh = MeshOf(Pieces().at(0));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 8u);    // one ring and the point twice
    EXPECT_EQ(mesh->TriangleCount(), 12u);  // two fans, no side quads
    // The fans wind opposite ways: one face each side, and nothing enclosed.
    EXPECT_NEAR(mesh->SignedVolume(vec3(1)), 0.0, 1e-9);
    const auto& idx = mesh->subMeshes[0].indices;
    EXPECT_EQ((std::vector<uint32_t>{idx[0], idx[1], idx[2]}), (std::vector<uint32_t>{6, 0, 1}));
    // The first fan has 6 triangles and so 18 indices, which puts the second at 18. It uses the
    // other copy of the point, vertex 7, and names ring vertices 0 and 1 in reverse order, which
    // turns the face around.
    EXPECT_EQ((std::vector<uint32_t>{idx[18], idx[19], idx[20]}), (std::vector<uint32_t>{7, 1, 0}));
}

// An empty stroke is logged but still adds a piece, whose mesh is empty and valid, unlike a bad
// ring template, which adds none.
TEST_F(RopeSolverTest, EmptyStrokeGivesAPieceWithoutGeometry) {
    LogCapture cap;
    solver->Init({}, Red());
    EXPECT_TRUE(cap.Contains("SetVerticlesUV Error"));
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    const Mesh* mesh = MeshOf(pieces[0]);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 0u);
    EXPECT_EQ(mesh->TriangleCount(), 0u);
    EXPECT_TRUE(mesh->Validate());
}

TEST_F(RopeSolverTest, RingWithFewerThanTwoChildrenIsAContentError) {
    for (int k : {0, 1}) {
        solver->ringTemplate = Asset<Template>(Ring(k));
        // A new capture for each k keeps the count to the errors of this one Init.
        LogCapture cap;
        solver->Init({{0, 0, 0}, {1, 0, 0}}, Red());
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "k = " << k;
        EXPECT_TRUE(Pieces().empty()) << "k = " << k;
    }
    solver->ringTemplate = Asset<Template>();
    LogCapture cap;
    solver->Init({{0, 0, 0}}, Red());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "no ring template at all";
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(RopeSolverTest, NextBuildKeepsEarlierPiecesAndRemovesEarlierRings) {
    solver->Init({{0, 0, 0}, {1, 0, 0}}, Red());
    // A copy of the list, because the next Init replaces the solver's own. The Ref entries can
    // still be asked afterwards whether their entities exist.
    const std::vector<Ref<Entity>> firstRings = solver->parentNodes;
    ASSERT_EQ(firstRings.size(), 2u);
    solver->Init({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, Red());
    // The old rings are checked only after a frame has run, which gives their removal time to take
    // effect.
    world->Frame(1 / 30.f);
    for (const auto& ring : firstRings) EXPECT_FALSE(ring.Get()) << "the first stroke's rings are gone";
    EXPECT_EQ(solver->parentNodes.size(), 3u);
    for (const auto& ring : solver->parentNodes) EXPECT_TRUE(ring.Get()) << "the last stroke's rings stay";
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    // Two points give 14 vertices and three give 20, which shows that the second build left the
    // first mesh as it was.
    EXPECT_EQ(MeshOf(pieces[0])->VertexCount(), 2u * 6 + 2);
    EXPECT_EQ(MeshOf(pieces[1])->VertexCount(), 3u * 6 + 2);
}

TEST_F(RopeSolverTest, RingsFaceBackAlongTheStrokeWithUpOutOfTheCanvas) {
    solver->Init({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Red());
    ASSERT_EQ(solver->parentNodes.size(), 3u);
    const Transform& first = solver->parentNodes[0]->transform;
    const Transform& last = solver->parentNodes[2]->transform;
    // The stroke starts towards +x and its first ring faces -x; it ends towards +y and the last
    // ring faces -y.
    EXPECT_NEAR(glm::length(first.Forward() - vec3(-1, 0, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(last.Forward() - vec3(0, -1, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(first.Up() - vec3(0, 0, 1)), 0.f, 1e-5f);
}

TEST_F(RopeSolverTest, SecondBuilderRemovesItselfAndTheFirstKeepsTheWeapon) {
    solver->Init({{0, 0, 0}, {1, 0, 0}}, Red());
    Entity* weapon = GameDate::homeMadeWeapon.Get();
    ASSERT_TRUE(weapon);
    RopeSolver* second = Builder(6);
    // The second solver is gone after the frame, so the raw pointer would dangle; the Ref reads as
    // null.
    Ref<RopeSolver> secondRef(second);
    world->Frame(1 / 30.f);
    EXPECT_FALSE(secondRef.Get());
    EXPECT_EQ(GameDate::homeMadeWeaponManager.Get(), solver);
    // Comparing the pointer shows that the weapon is the same entity as before, not one built
    // anew.
    EXPECT_EQ(GameDate::homeMadeWeapon.Get(), weapon);
}

}  // namespace
}  // namespace game
