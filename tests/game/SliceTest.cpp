#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/slicing/LimbSliceEdge.h"
#include "game/enemies/RobotController.h"
#include "game/level/Hostage.h"
#include "game/player/AddMassOnDestroy.h"
#include "game/player/FxWhenSlice.h"
#include "game/player/SetMaterialWhenCut.h"
#include "game/projectiles/Missile.h"
#include "tests/game/SliceTestScene.h"

namespace game {
namespace {

using namespace engine;

// A closed unit cube centred on the origin, its triangles wound one way or the other.
std::shared_ptr<Mesh> Cube(bool flipped) {
    auto mesh = MakePrimitive("cube");
    if (flipped)
        for (SubMesh& s : mesh->subMeshes)
            for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
                std::swap(s.indices[t + 1], s.indices[t + 2]);
    return mesh;
}

TEST(SliceVolume, ClosedCubeVolumeFollowsTheScaleWhicheverTheWinding) {
    World world(false);
    for (bool flipped : {false, true}) {
        Entity* e = world.CreateEntity("Cube");
        e->AddComponent<MeshFilter>()->SetMesh(Cube(flipped));
        EXPECT_NEAR(GameDate::CalculateSumVolume(e, vec3(1)), 1, 1e-5f) << flipped;
        EXPECT_NEAR(GameDate::CalculateSumVolume(e, vec3(2, 1, 1)), 2, 1e-5f) << flipped;
        EXPECT_NEAR(GameDate::CalculateSumVolume(e, vec3(0.5f)), 0.125f, 1e-5f) << flipped;
    }
    EXPECT_EQ(GameDate::CalculateSumVolume(world.CreateEntity("NoMesh"), vec3(1)), 0);
    EXPECT_EQ(GameDate::CalculateSumVolume(nullptr, vec3(1)), 0);
    // A broken index list adds nothing for its bad triangle and does not read past the vertices.
    Entity* broken = world.CreateEntity("Broken");
    auto mesh = Cube(false);
    mesh->subMeshes[0].indices.insert(mesh->subMeshes[0].indices.end(), {0, 1, 999});
    broken->AddComponent<MeshFilter>()->SetMesh(mesh);
    EXPECT_NEAR(GameDate::CalculateSumVolume(broken, vec3(1)), 1, 1e-5f);
}

TEST(SliceVolume, TetrahedronVolumeIsSignedByTheWinding) {
    const vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_FLOAT_EQ(GameDate::CalculateVolume(x, y, z, vec3(1)), 1.0f / 6);
    EXPECT_FLOAT_EQ(GameDate::CalculateVolume(x, z, y, vec3(1)), -1.0f / 6);
    EXPECT_FLOAT_EQ(GameDate::CalculateVolume(x, y, z, vec3(2, 3, 1)), 1.0f);
}

// Each debris variant on a lone cube piece whose scale gives it the volume of the case.
TEST_F(SliceScene, DebrisVariantsFollowTheirVolumeRules) {
    enum Variant { Generic, Mass, Material, Grass, Missile };
    struct Case {
        Variant variant;
        float volume;
        bool physics;
        int layer;
        float mass;
    };
    // Pieces keep the slicer's layer (the default one) unless they are large.
    const Case cases[] = {
        {Generic, 0.1f, false, 0, 0}, {Generic, 0.5f, true, 0, 1},  {Generic, 2.0f, true, 9, 1},
        {Generic, 1.8f, true, 9, 1},  {Generic, 1.5f, true, 0, 1},  {Mass, 0.1f, true, 0, 7},
        {Mass, 2.0f, true, 9, 7},     {Material, 0.1f, true, 0, 2}, {Material, 1.6f, true, 9, 2},
        {Grass, 1.8f, true, 0, 1},    {Grass, 0.1f, true, 0, 1},    {Grass, 2.1f, true, 9, 1},
        {Missile, 5.0f, true, 0, 1},
    };
    const Asset<engine::Material> red(std::string("Materials/CutRed"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " volume " + std::to_string(c.volume));
        Entity* piece = world->CreateEntity("Piece");
        piece->transform.SetLocalPosition(vec3(0, 1, 3));
        piece->transform.SetLocalScale(vec3(c.volume, 1, 1));
        piece->AddComponent<MeshFilter>()->SetMesh(Cube(false));
        switch (c.variant) {
            case Generic:
                player->AddHullComponents(piece);
                break;
            case Mass:
                player->AddHullComponentsAddMass(piece, 7);
                break;
            case Material:
                player->AddHullComponentsAndMaterial(piece, red);
                break;
            case Grass:
                player->AddHullGrassComponents(piece);
                break;
            case Missile:
                player->AddHullComponentsMissile(piece, vec3(0, 0, 4));
                break;
        }
        auto* rb = piece->GetComponent<Rigidbody>();
        auto* mc = piece->GetComponent<MeshCollider>();
        ASSERT_EQ(rb != nullptr, c.physics);
        EXPECT_EQ(mc != nullptr, c.physics);
        EXPECT_EQ(piece->Layer(), c.layer);
        if (c.physics) {
            EXPECT_TRUE(mc->convex);
            EXPECT_TRUE(rb->interpolate);
            EXPECT_FLOAT_EQ(rb->mass, c.mass);
        }
        auto* mark = piece->GetComponent<SetMaterialWhenCut>();
        EXPECT_EQ(mark != nullptr, c.variant == Material);
        if (mark) {
            EXPECT_EQ(mark->matCut.Get(), red.Get());
        }
        const vec3 before = piece->transform.Position();
        world->Frame(0.02f);
        if (!c.physics) {
            EXPECT_EQ(piece->transform.Position(), before) << "a sliver stays where it was cut";
        } else if (c.variant == Missile) {
            EXPECT_NEAR(rb->Velocity().z, 4, 1e-3f) << "the impulse alone, no blast";
            EXPECT_NEAR(rb->Velocity().x, 0, 1e-4f);
        } else {
            // Blown away from the character at the origin, less so the heavier it is.
            EXPECT_NEAR(rb->Velocity().z * rb->mass, 2.48f, 0.05f);
        }
        world->DestroyImmediate(piece);
    }
    // Nothing to do for a piece the slicer did not make.
    player->AddHullComponents(nullptr);
    player->AddHullComponentsAddMass(nullptr, 1);
    player->AddHullComponentsAndMaterial(nullptr, red);
    player->AddHullGrassComponents(nullptr);
    player->AddHullComponentsMissile(nullptr, vec3(1));
}

TEST_F(SliceScene, PlayerFindsItsEdgeAndTheEdgeItsPlayer) {
    ASSERT_EQ(player->cutPlane.size(), 1u);
    EXPECT_EQ(player->cutPlane[0].Get(), edge.Get());
    EXPECT_EQ(edge->player.Get(), player.Get());
}

// The hand shows another weapon model, with its own edge, after the player has listed its edges:
// the cut goes around the edge that is shown.
TEST_F(SliceScene, CutFollowsTheEdgeOfTheWeaponShownNow) {
    Entity* other = world->CreateEntity("Edge2", holder);
    other->transform.SetLocalPosition(vec3(0, 0, 3));
    other->AddComponent<BoxCollider>()->isTrigger = true;
    auto* otherEdge = other->AddComponent<SliceDetection>();
    other->SetActive(false);
    world->Frame(0.02f);
    edge->GetEntity()->SetActive(false);
    other->SetActive(true);
    Ref<Entity> near = Crate("Near", vec3(0, 1.2f, 1.5f));
    Ref<Entity> far = Crate("Far", vec3(0, 1.2f, 4.5f));
    player->Slice(0);
    ASSERT_EQ(player->cutPlane.size(), 1u);
    EXPECT_EQ(player->cutPlane[0].Get(), otherEdge);
    EXPECT_TRUE(near->ActiveSelf());
    EXPECT_FALSE(far->ActiveSelf());
}

// The cut splits what lies in the box around the edge, by the edge's plane, and leaves the rest.
TEST_F(SliceScene, SliceSplitsWhatTheBoxHoldsIntoDebrisAndSwitchesItOff) {
    Ref<Entity> inside = Crate("Crate", vec3(0, 1.2f, 1.5f), vec3(1.5f, 1.5f, 1.5f));
    Ref<Entity> outside = Crate("Far", vec3(0, 1, 6));
    Ref<Entity> otherLayer = Crate("Wall", vec3(0.6f, 1, 1));
    otherLayer->SetLayer(0);
    Ref<Entity> noMesh = world->CreateEntity("Trigger");
    noMesh->SetLayer(kCuttable);
    noMesh->transform.SetLocalPosition(kEdgePos);
    noMesh->AddComponent<BoxCollider>();

    player->Slice(0);

    EXPECT_FALSE(inside->ActiveSelf());
    EXPECT_TRUE(outside->ActiveSelf());
    EXPECT_TRUE(otherLayer->ActiveSelf());
    EXPECT_TRUE(noMesh->ActiveSelf());
    auto lower = RootsNamed("Crate_lower"), upper = RootsNamed("Crate_upper");
    ASSERT_EQ(lower.size(), 1u);
    ASSERT_EQ(upper.size(), 1u);
    // The plane is horizontal at y = 1 through a cube from 0.45 to 1.95: 0.55 and 0.95 of 1.5 x 1.5.
    EXPECT_NEAR(GameDate::CalculateSumVolume(lower[0], lower[0]->transform.LossyScale()), 0.55f * 2.25f,
                1e-3f);
    EXPECT_NEAR(GameDate::CalculateSumVolume(upper[0], upper[0]->transform.LossyScale()), 0.95f * 2.25f,
                1e-3f);
    EXPECT_EQ(lower[0]->Layer(), 0) << "1.24 is not above cutCalculate: the slicer's layer";
    EXPECT_EQ(upper[0]->Layer(), 9);
    for (Entity* piece : {lower[0], upper[0]}) {
        EXPECT_NE(piece->GetComponent<Rigidbody>(), nullptr);
        auto* r = piece->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_FALSE(r->materials.empty());
        EXPECT_EQ(r->materials.back().Get(), player->cutMaterial.Get()) << "the cut face";
    }
}

// A piece cut from an object with its own cut colour keeps that colour through later cuts; heavy
// objects give heavy pieces; grass keeps big pieces off layer 9; a blast object spawns its effect.
TEST_F(SliceScene, MarkersPickTheDebrisVariant) {
    const Asset<engine::Material> pink(std::string("Materials/CutPink"));
    Entity* painted = Crate("Painted", vec3(0, 1.2f, 1.5f), vec3(1.5f));
    painted->AddComponent<SetMaterialWhenCut>()->matCut = pink;
    player->Slice(0);
    auto pieces = RootsNamed("Painted_");
    ASSERT_EQ(pieces.size(), 2u);
    for (Entity* piece : pieces) {
        EXPECT_FLOAT_EQ(piece->GetComponent<Rigidbody>()->mass, 2);
        EXPECT_EQ(piece->GetComponent<MeshRenderer>()->materials.back().Get(), pink.Get());
    }
    // Cut the big upper piece again (it sits on layer 9, which the player now searches too).
    Entity* upper = RootsNamed("Painted_upper").at(0);
    ASSERT_EQ(upper->Layer(), 9);
    player->cuttableLayer.value |= 1u << 9;
    upper->GetComponent<Rigidbody>()->isKinematic = true;
    upper->transform.SetLocalPosition(vec3(0, 0.5f, 1.5f));
    Physics::SyncTransforms();
    player->Slice(0);
    auto again = RootsNamed("Painted_upper_");
    ASSERT_EQ(again.size(), 2u);
    for (Entity* piece : again)
        EXPECT_EQ(piece->GetComponent<MeshRenderer>()->materials.back().Get(), pink.Get());

    for (Entity* e : RootsNamed("Painted")) world->DestroyImmediate(e);

    Entity* heavy = Crate("Heavy", vec3(0, 1.2f, 1.5f));
    heavy->AddComponent<AddMassOnDestroy>()->massToAdd = 30;
    Entity* grass = Crate("Grass01 (3)", vec3(0, 1, 1.5f), vec3(1.8f, 2, 1));
    Entity* group = world->CreateEntity("BlastGroup");
    group->transform.SetLocalPosition(vec3(0, 0, 2));
    auto* groupBox = group->AddComponent<BoxCollider>();
    groupBox->size = vec3(1, 1, 1);
    groupBox->isTrigger = true;
    group->AddComponent<FxWhenSlice>()->fxToSpawn = Asset<Template>(std::string("Effects/Confetti"));
    Entity* barrel = Crate("Barrel", vec3(0, 1.2f, 0), vec3(1));
    barrel->SetParent(group, false);
    barrel->AddComponent<AddMassOnDestroy>()->massToAdd = 30;  // the blast mark wins over the mass
    for (Entity* e : {heavy, grass, barrel}) ASSERT_TRUE(e->ActiveInHierarchy());
    const size_t effectsBefore = RootsNamed("Confetti").size();
    player->Slice(0);
    for (Entity* piece : RootsNamed("Heavy_")) EXPECT_FLOAT_EQ(piece->GetComponent<Rigidbody>()->mass, 30);
    auto grassPieces = RootsNamed("Grass01 (3)_");
    ASSERT_EQ(grassPieces.size(), 2u);
    for (Entity* piece : grassPieces) {
        EXPECT_NEAR(GameDate::CalculateSumVolume(piece, piece->transform.LossyScale()), 1.8f, 1e-3f);
        EXPECT_EQ(piece->Layer(), 0) << "grass under 2 stays off layer 9";
    }
    auto barrelPieces = RootsNamed("Barrel_");
    ASSERT_EQ(barrelPieces.size(), 2u);
    for (Entity* piece : barrelPieces) EXPECT_FLOAT_EQ(piece->GetComponent<Rigidbody>()->mass, 1);
    auto effects = RootsNamed("Confetti");
    ASSERT_EQ(effects.size(), effectsBefore + 1);
    // At the point of the group's own collider nearest the character (at the origin).
    EXPECT_NEAR(glm::distance(effects.back()->transform.Position(), vec3(0, 0, 1.5f)), 0, 1e-4f);
}

TEST_F(SliceScene, BadEdgeIndexIsReported) {
    LogCapture cap;
    player->Slice(3);
    player->Slice(-1);
    EXPECT_TRUE(cap.ContainsError("no cutting edge 3"));
    EXPECT_TRUE(cap.ContainsError("no cutting edge -1"));
}

// The edge accepts one contact per 0.1 s of scaled time; robots die on every touch regardless.
TEST_F(SliceScene, ContactsWithinTheCoolDownCutOnceButRobotsDieAnyway) {
    RunUntil(0.2f);
    Ref<Entity> first = Crate("First", vec3(0, 1.2f, 1.5f));
    edge->OnTriggerEnter(first->GetComponent<Collider>());
    EXPECT_FALSE(first->ActiveSelf());
    const float accepted = edge->lastTimeDetection;
    EXPECT_FLOAT_EQ(accepted, world->time.time);
    auto effects = RootsNamed("Confetti");
    ASSERT_EQ(effects.size(), 1u) << "hit particles";
    EXPECT_NEAR(glm::distance(effects[0]->transform.Position(), vec3(0, 1, 1)), 0, 1e-4f)
        << "the point of the touched collider's bounds nearest the edge";

    world->Frame(0.05f);
    Ref<Entity> second = Crate("Second", vec3(0, 1.2f, 1.5f));
    Entity* robot = world->CreateEntity("Robot");
    auto* rc = robot->AddComponent<RobotController>();
    Entity* robotPart = world->CreateEntity("Arm", robot);
    robotPart->AddComponent<BoxCollider>();
    edge->OnTriggerEnter(second->GetComponent<Collider>());
    edge->OnTriggerEnter(robotPart->GetComponent<Collider>());
    EXPECT_TRUE(second->ActiveSelf()) << "0.05 s later: still cooling down";
    EXPECT_FLOAT_EQ(edge->lastTimeDetection, accepted);
    EXPECT_TRUE(rc->isDie);
    world->Frame(0.02f);
    EXPECT_EQ(world->Find("Robot"), nullptr);

    RunUntil(accepted + 0.1f);
    edge->OnTriggerEnter(second->GetComponent<Collider>());
    EXPECT_FALSE(second->ActiveSelf());
}

// The blade of a dead character still keeps time but cuts nothing and shows nothing.
TEST_F(SliceScene, DeadPlayersEdgeKeepsTimeButNeitherCutsNorPlaysFeedback) {
    RunUntil(0.2f);
    player->isDie = true;
    Ref<Entity> crate = Crate("Crate", vec3(0, 1.2f, 1.5f));
    edge->OnTriggerEnter(crate->GetComponent<Collider>());
    EXPECT_FLOAT_EQ(edge->lastTimeDetection, world->time.time);
    EXPECT_TRUE(crate->ActiveSelf());
    EXPECT_TRUE(RootsNamed("Confetti").empty());
    auto swing = [&] {
        float most = 0;
        for (int i = 0; i < 8; ++i) {
            world->Frame(0.0125f);
            most = std::max(most, glm::distance(holder->transform.LocalScale(), vec3(1)));
        }
        return most;
    };
    EXPECT_EQ(swing(), 0) << "no punch";

    player->isDie = false;
    RunUntil(world->time.time + 0.15f);
    edge->OnTriggerEnter(crate->GetComponent<Collider>());
    EXPECT_FALSE(crate->ActiveSelf());
    EXPECT_GT(swing(), 0.1f) << "a living player's hit punches the holder";
    for (int i = 0; i < 60; ++i) world->Frame(0.02f);
    EXPECT_NEAR(glm::distance(holder->transform.LocalScale(), vec3(1)), 0, 1e-4f) << "and it settles back";
}

// Under the physics: a crate pushed into the blade's trigger is cut by the contact itself.
TEST_F(SliceScene, TriggerContactCutsThroughThePhysics) {
    RunUntil(0.2f);
    Ref<Entity> crate = Crate("Crate", vec3(0, 1.2f, 4));
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    for (int i = 0; i < 30 && crate->ActiveSelf(); ++i) {
        crate->transform.SetLocalPosition(crate->transform.LocalPosition() - vec3(0, 0, 0.1f));
        world->Frame(0.02f);
    }
    EXPECT_FALSE(crate->ActiveSelf());
    EXPECT_EQ(RootsNamed("Crate_").size(), 2u);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using namespace engine;

// Enemy characters are cut by the limb slicer's edge on the weapon: each touch plays the hit
// feedback at once, with no cool-down, and the enemy is cut and removed.
TEST_F(SliceScene, LimbSlicerEdgePlaysTheHitFeedbackOnEveryEnemyItCuts) {
    edge->GetEntity()->SetActive(false);  // only the limb slicer's edge here
    Entity* blade = world->CreateEntity("LimbEdge", holder);
    auto* box = blade->AddComponent<BoxCollider>();
    box->size = vec3(3, 0.02f, 0.6f);
    box->isTrigger = true;
    auto* limbEdge = blade->AddComponent<LimbSliceEdge>();
    RunUntil(0.2f);
    EXPECT_EQ(limbEdge->player.Get(), player.Get());

    auto tpl = Template::Load("Enemies/SwordRunner");
    ASSERT_TRUE(tpl);
    std::vector<Ref<Entity>> enemies;
    for (float x : {-0.8f, 0.8f}) {
        Ref<Entity> enemy = world->Instantiate(tpl.get(), vec3(x, 0, 8), quat(1, 0, 0, 0));
        ASSERT_TRUE(enemy);
        const float waist = enemy->Find("Body")->transform.Position().y;
        enemy->transform.SetPosition(vec3(x, 1 - waist, 8));
        enemies.push_back(enemy);
    }
    world->Frame(0.02f);
    // Both walk into the blade within the same 0.02 s.
    for (const Ref<Entity>& enemy : enemies)
        enemy->transform.SetPosition(enemy->transform.Position() - vec3(0, 0, 7));
    world->Frame(0.02f);
    for (const Ref<Entity>& enemy : enemies) EXPECT_FALSE(enemy) << "cut and removed";
    const auto effects = RootsNamed("Confetti");
    ASSERT_EQ(effects.size(), 2u) << "one hit effect per enemy, no cool-down";
    for (Entity* fx : effects)
        EXPECT_NEAR(fx->transform.Position().y, 1, 0.05f) << "on the enemy, at the blade";
    float most = 0;
    for (int i = 0; i < 8; ++i) {
        world->Frame(0.0125f);
        most = std::max(most, glm::distance(holder->transform.LocalScale(), vec3(1)));
    }
    EXPECT_GT(most, 0.1f) << "the weapon holder punches";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using namespace engine;

// A missile the blade can split falls apart along its flight line; one it cannot explodes whole.
TEST_F(SliceScene, MissilesSplitAlongTheirFlightLineOrExplodeWhole) {
    Ref<Entity> shell = world->CreateEntity("Shell");  // no mesh: cannot be split
    shell->SetLayer(kCuttable);
    shell->transform.SetLocalPosition(vec3(-0.5f, 1, 1.5f));
    shell->AddComponent<BoxCollider>()->size = vec3(0.3f);
    shell->AddComponent<Missile>()->speed = 5;

    Ref<Entity> rocket = Crate("Rocket", vec3(0.5f, 1.1f, 1.5f), vec3(0.3f, 0.5f, 1.2f));
    rocket->transform.SetLocalRotation(math::Euler(0, 90, 0));  // flying toward +X
    rocket->AddComponent<Missile>()->speed = 5;

    player->Slice(0);
    EXPECT_TRUE(RootsNamed("Shell_").empty());
    auto lower = RootsNamed("Rocket_lower"), upper = RootsNamed("Rocket_upper");
    ASSERT_EQ(lower.size(), 1u);
    ASSERT_EQ(upper.size(), 1u);
    // The impulses change the velocities at once: forward at one to two times the missile's
    // speed, the lower half one unit down, the upper one up.
    const float dy[] = {-1, 1};
    Entity* pieces[] = {lower[0], upper[0]};
    for (int i = 0; i < 2; ++i) {
        Entity* piece = pieces[i];
        ASSERT_TRUE(piece->ActiveSelf());
        auto* rb = piece->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(piece->Layer(), 0) << "no volume rule for missile halves";
        const vec3 v = rb->Velocity();
        EXPECT_GE(v.x, 5 - 1e-3f);
        EXPECT_LE(v.x, 10 + 1e-3f);
        EXPECT_NEAR(v.y, dy[i], 1e-4f);
        EXPECT_NEAR(v.z, 0, 1e-4f);
    }
    world->Frame(0.02f);
    EXPECT_FALSE(shell) << "exploded whole";
    EXPECT_FALSE(rocket) << "exploded as cut";
    EXPECT_TRUE(lower[0]->ActiveSelf());
}

// Hostages touched by the blade die even inside the cool-down.
TEST_F(SliceScene, HostagesDieOnEveryTouchWhateverTheCoolDown) {
    RunUntil(0.2f);
    Ref<Entity> crate = Crate("Crate", vec3(0, 1.2f, 1.5f));
    edge->OnTriggerEnter(crate->GetComponent<Collider>());
    ASSERT_FALSE(crate->ActiveSelf());
    world->Frame(0.02f);
    Entity* h = world->CreateEntity("Hostage");
    h->transform.SetLocalPosition(vec3(3, 0, 0));
    auto* col = h->AddComponent<BoxCollider>();
    auto* hostage = h->AddComponent<Hostage>();
    edge->OnTriggerEnter(col);
    EXPECT_TRUE(hostage->isDie);
    EXPECT_LT(world->time.time, edge->lastTimeDetection + SliceDetection::kCoolDown);
}

}  // namespace
}  // namespace game
