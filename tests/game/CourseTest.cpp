// The player's fever and sonic modes, moving platforms, the finish line and path followers, in
// the small enemy scene.

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/drawing/SwordMesh.h"
#include "game/level/EditorPath.h"
#include "game/level/FinishLine.h"
#include "game/level/MoveOnPath.h"
#include "game/level/MovingPlatform.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

Collider* PlayerBody(EnemyScene& s) { return s.player->GetEntity()->GetComponent<Collider>(); }

// A machine that swings both hands the whole time, as a running character's are.
constexpr const char* kRunningHands = R"({
  "clips": {"Run": {"length": 0.5, "loop": true, "tracks": [
    {"bone": "HandR", "rotation": {"x": [[0, -40], [0.25, 40], [0.5, -40]]}},
    {"bone": "HandL", "rotation": {"x": [[0, 40], [0.25, -40], [0.5, 40]]}, "position": {"y": [[0, 0], [0.25, 0.1]]}}
  ]}},
  "states": [{"name": "Run", "clip": "Run"}]
})";

// Two hands, each holding a weapon holder, as the player's skins have; with `animated` the hands
// are bones of an animator.
std::vector<Entity*> GiveHands(EnemyScene& s, bool animated = false) {
    // Hangs the hands under the player and registers a sword on each holder, so the player's
    // weapon list has one entry per hand. The hands' names are those in the clip's tracks, which
    // is how the animator finds them as bones.
    std::vector<Entity*> hands;
    for (const char* name : {"HandR", "HandL"}) {
        Entity* hand = s.world.CreateEntity(name, s.player->GetEntity());
        Entity* holder = s.world.CreateEntity("Holder", hand);
        s.player->swordMesh.emplace_back(holder->AddComponent<SwordMesh>());
        hands.push_back(hand);
    }
    if (animated)
        s.player->GetEntity()->AddComponent<Animator>()->controller =
            Asset<AnimatorController>(AnimatorController::FromText(kRunningHands, "running hands"));
    return hands;
}

TEST(FeverMode, DoublesTheWeaponsAndTriplesTheCutBoxesForTenSecondsOfScaledTime) {
    // The animated run matters because an animator writes to the hands while they are enlarged.
    // Its clip turns both hands and shifts one but has no scale track, so the doubled size has to
    // survive the pose being applied.
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "hands animated" : "hands still");
        EnemyScene s;
        auto hit = EnemyScene::MarkerTemplate("HitSword");
        s.gm->hitParticleSword = Asset<Template>(hit);
        const std::vector<Entity*> hands = GiveHands(s, animated);
        s.player->rangeCut = {{2, 1, 1}, {0.5f, 0.5f, 1}};
        s.Frames(1);
        s.player->StartCoroutine(s.player->FeverMode());
        // No frame has passed since the start, so the flag, the larger boxes and the hit effects
        // must all come before the coroutine first waits.
        EXPECT_TRUE(s.player->feverMode);
        EXPECT_EQ(s.player->rangeCut[0], vec3(6, 3, 3));
        EXPECT_EQ(s.player->rangeCut[1], vec3(1.5f, 1.5f, 3));
        // One effect for each of the two hands.
        EXPECT_EQ(s.CountNamed("HitSword"), 2);
        s.Frames(40);  // the punch is over
        for (Entity* h : hands) EXPECT_LT(glm::distance(h->transform.LocalScale(), vec3(2)), 1e-4f);
        if (animated) {  // the hands do swing meanwhile
            EXPECT_GT(math::Angle(hands[0]->transform.LocalRotation(), quat(1, 0, 0, 0)), 1.f);
        }

        // With the thumb lifted nothing runs down.
        s.world.time.timeScale = 0;
        // About 13 s of real time, longer than the mode lasts; a timer running on real time would
        // have ended it here.
        s.Frames(400);
        EXPECT_TRUE(s.player->feverMode);
        s.world.time.timeScale = 1;
        // With the 40 frames before the pause, about 1.3 s, this makes 10.3 s of scaled time, just
        // past the ten.
        s.Seconds(9);
        EXPECT_FALSE(s.player->feverMode);
        EXPECT_EQ(s.player->rangeCut[0], vec3(2, 1, 1));
        EXPECT_EQ(s.player->rangeCut[1], vec3(0.5f, 0.5f, 1));
        // Shrinking back is a punch as well and needs its own time before the size can be checked.
        s.Frames(40);
        for (Entity* h : hands) EXPECT_LT(glm::distance(h->transform.LocalScale(), vec3(1)), 1e-4f);
    }
}

// The first run lasts from 0 to 10 s, the second from 3 to 13 s. The checks fall at 3, 11 and 14
// s: just after the second start, between the two ends, and after both.
TEST(FeverMode, StartedTwiceLeavesNothingDrifted) {
    EnemyScene s;
    const std::vector<Entity*> hands = GiveHands(s);
    s.player->rangeCut = {{0.45f, 0.45f, 0.9f}};
    s.Frames(1);
    s.player->StartCoroutine(s.player->FeverMode());
    s.Seconds(3);
    s.player->StartCoroutine(s.player->FeverMode());
    // Still three times the original 0.45; tripling the enlarged box again would give 4.05.
    EXPECT_LT(glm::distance(s.player->rangeCut[0], vec3(1.35f, 1.35f, 2.7f)), 1e-5f);
    s.Seconds(8);  // the first run is over, the second holds the mode
    EXPECT_TRUE(s.player->feverMode);
    EXPECT_LT(glm::distance(s.player->rangeCut[0], vec3(1.35f, 1.35f, 2.7f)), 1e-5f);
    s.Seconds(3);
    EXPECT_FALSE(s.player->feverMode);
    // Compared exactly, unlike the enlarged box above: the original value has to come back without
    // any rounding left over from scaling.
    EXPECT_EQ(s.player->rangeCut[0], vec3(0.45f, 0.45f, 0.9f));
    s.Frames(40);
    for (Entity* h : hands) EXPECT_LT(glm::distance(h->transform.LocalScale(), vec3(1)), 1e-4f);
}

TEST(SonicMode, RaisesTheSpeedAndSmoothsTheTurnForFiveSecondsThenRestores) {
    struct Case {
        float speed, turn;
        bool twice;
    };
    // Two starting speeds tell an added bonus from a factor: 1 becomes 9 and 6 becomes 14.
    const Case cases[] = {{1, 50, false}, {6, 50, false}, {6, 50, true}};
    for (const Case& c : cases) {
        EnemyScene s;
        s.player->speed = c.speed;
        s.player->rotationSpeed = c.turn;
        s.Frames(1);
        s.player->StartCoroutine(s.player->SonicMode());
        EXPECT_TRUE(s.player->sonicMode);
        EXPECT_FLOAT_EQ(s.player->speed, c.speed + 8);
        EXPECT_FLOAT_EQ(s.player->rotationSpeed, 20);
        if (c.twice) {
            s.Seconds(2);
            s.player->StartCoroutine(s.player->SonicMode());
            // A second start while the mode runs must not add the bonus again, which would make 22
            // out of 14.
            EXPECT_FLOAT_EQ(s.player->speed, c.speed + 8);
        }
        s.world.time.timeScale = 0;
        // Ten seconds of real time at 30 frames each, twice the length of the mode, yet no scaled
        // time passes.
        s.Frames(300);
        EXPECT_TRUE(s.player->sonicMode);
        s.world.time.timeScale = 1;
        // Started once, the mode is looked at after 4.8 s and 5.2 s, on either side of its five
        // seconds. Started again at 2 s it runs until 7, so the looks are at 5.5 and 7.5 s.
        s.Seconds(c.twice ? 3.5f : 4.8f);
        EXPECT_TRUE(s.player->sonicMode);
        s.Seconds(c.twice ? 2 : 0.4f);
        EXPECT_FALSE(s.player->sonicMode);
        EXPECT_FLOAT_EQ(s.player->speed, c.speed);
        EXPECT_FLOAT_EQ(s.player->rotationSpeed, c.turn);
    }
}

// ---------------------------------------------------------------- platforms

MovingPlatform* MakePlatform(EnemyScene& s, const std::string& name, vec3 at, vec3 offset, float timeToGo) {
    // The collider sits on a scaled child, so the platform itself keeps a scale of 1 and a rider
    // attached to it is not stretched. The body is kinematic: it is moved by code and not by
    // forces.
    Entity* e = s.world.CreateEntity(name);
    e->transform.SetPosition(at);
    auto* rb = e->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    Entity* deck = s.world.CreateEntity("Deck", e);
    deck->transform.SetLocalScale({3, 0.5f, 3});
    deck->AddComponent<BoxCollider>();
    auto* p = e->AddComponent<MovingPlatform>();
    p->posToGo = offset;
    p->timeToGo = timeToGo;
    return p;
}

// Fills in just the collider and its entity, enough to call the contact handlers directly without
// waiting for the physics to report a touch.
Collision TouchOf(Collider* c) {
    Collision col;
    col.collider = c;
    col.entity = c->GetEntity();
    return col;
}

TEST(MovingPlatforms, ShuttleThereAndBackAndAZeroOffsetStaysPut) {
    struct Case {
        vec3 offset;
    };
    for (const Case c : {Case{{0, 0, 6}}, Case{{0, 0, 0}}}) {
        EnemyScene s;
        MovingPlatform* p = MakePlatform(s, "Platform", {10, 0, 0}, c.offset, 1);
        s.Frames(1);
        EXPECT_EQ(p->originalPos, vec3(10, 0, 0));
        // The field is set as an offset, but once the platform has started it holds the world
        // position of the far end.
        EXPECT_EQ(p->posToGo, vec3(10, 0, 0) + c.offset);
        s.world.time.timeScale = 0;  // real time: it moves with the thumb lifted too
        // A leg takes 1 s, about 30 frames. The looks at 32, 65 and 98 frames fall just after the
        // first, second and third leg, when the platform is at one of its ends.
        s.Frames(32);
        EXPECT_LT(glm::distance(p->GetTransform().Position(), p->posToGo), 1e-3f);
        s.Frames(33);
        EXPECT_LT(glm::distance(p->GetTransform().Position(), p->originalPos), 1e-3f);
        s.Frames(33);
        EXPECT_LT(glm::distance(p->GetTransform().Position(), p->posToGo), 1e-3f);
    }
}

TEST(MovingPlatforms, CarryTheRiderAndLetGoOnlyOfTheirOwn) {
    EnemyScene s;
    MovingPlatform* a = MakePlatform(s, "A", {0, 0, 0}, {0, 0, 6}, 1);
    MovingPlatform* b = MakePlatform(s, "B", {4, 0, 0}, {0, 0, 0}, 1);
    Entity* player = s.player->GetEntity();
    player->transform.SetPosition({0, 0.3f, 0});  // just above the deck: contacts come from the test
    s.Frames(1);
    // Being carried means being a child of the platform, so the rider moves whenever its parent
    // does.
    a->OnCollisionEnter(TouchOf(PlayerBody(s)));
    EXPECT_EQ(player->Parent(), a->GetEntity());
    EXPECT_EQ(a->playerChild.Get(), s.player);
    const vec3 before = player->transform.Position();
    s.Frames(15);
    // Half of a one-second leg of 6 units has passed, so the rider should be about 3 along; 2
    // leaves room for easing.
    EXPECT_GT(player->transform.Position().z - before.z, 2);  // carried along

    // Onto B while still touching A: B takes the rider, A's end of contact leaves it there.
    b->OnCollisionEnter(TouchOf(PlayerBody(s)));
    EXPECT_EQ(player->Parent(), b->GetEntity());
    a->FixedUpdate();  // A's contact stays a moment: it does not take the rider back
    EXPECT_EQ(player->Parent(), b->GetEntity());
    a->OnCollisionExit(TouchOf(PlayerBody(s)));
    EXPECT_EQ(player->Parent(), b->GetEntity());
    // A forgets its rider even though it leaves the parent alone, which by now is B.
    EXPECT_EQ(a->playerChild.Get(), nullptr);

    // Stepping off detaches at once.
    b->OnCollisionExit(TouchOf(PlayerBody(s)));
    EXPECT_EQ(player->Parent(), nullptr);
    EXPECT_EQ(b->playerChild.Get(), nullptr);
}

TEST(MovingPlatforms, ADeadRiderStaysAttached) {
    EnemyScene s;
    MovingPlatform* a = MakePlatform(s, "A", {0, 0, 0}, {0, 0, 6}, 1);
    s.Frames(1);
    a->OnCollisionEnter(TouchOf(PlayerBody(s)));
    // Death comes between the touch and its end; the end of contact would otherwise detach the
    // rider.
    s.player->isDie = true;
    a->OnCollisionExit(TouchOf(PlayerBody(s)));
    EXPECT_EQ(s.player->GetEntity()->Parent(), a->GetEntity());
    // And a dead player is not picked up.
    MovingPlatform* b = MakePlatform(s, "B", {4, 0, 0}, {0, 0, 0}, 1);
    s.Frames(1);
    b->OnCollisionEnter(TouchOf(PlayerBody(s)));
    EXPECT_EQ(s.player->GetEntity()->Parent(), a->GetEntity());
}

// ---------------------------------------------------------------- finish line

TEST(FinishLines, WinForALivingPlayerOnly) {
    struct Case {
        const char* name;
        bool dead, lost;
        int crossings;
        bool wins;
    };
    const Case cases[] = {{"living", false, false, 1, true},
                          {"crossed twice", false, false, 2, true},
                          {"a dead player's ragdoll slides over", true, false, 1, false},
                          {"the level is already lost", false, true, 1, false}};
    for (const Case& c : cases) {
        EnemyScene s;
        Entity* e = s.world.CreateEntity("Finish");
        e->transform.SetPosition({0, 0, 30});
        e->AddComponent<BoxCollider>()->isTrigger = true;
        auto* line = e->AddComponent<FinishLine>();
        s.Frames(1);
        EXPECT_NE(e->Find("FinishLineHint"), nullptr) << c.name;
        // Set after the line has started and before the crossing, so the state is judged at the
        // moment of the touch.
        s.player->isDie = c.dead;
        s.gm->gameLose = c.lost;
        int wins = 0;
        for (int i = 0; i < c.crossings; ++i) {
            const bool before = s.player->isWin;
            line->OnTriggerEnter(PlayerBody(s));
            // Counts the change from not won to won, so a crossing after the win adds nothing.
            wins += !before && s.player->isWin;
        }
        s.Frames(2);
        EXPECT_EQ(wins, c.wins ? 1 : 0) << c.name;
        EXPECT_EQ(s.gm->gameWin, c.wins) << c.name;
    }
}

// ---------------------------------------------------------------- paths

struct PathScene {
    // Declared first, because the constructor creates the path and follower in its world. Both
    // pointers refer to components that this world owns.
    EnemyScene s;
    EditorPath* path = nullptr;
    MoveOnPath* follower = nullptr;

    explicit PathScene(std::vector<vec3> points) {
        Entity* p = s.world.CreateEntity("Path");
        path = p->AddComponent<EditorPath>();
        for (size_t i = 0; i < points.size(); ++i) {
            // Appended rather than "W" + ...: g++ 12 at -O2 warns about the prepend (-Wrestrict).
            Entity* w = s.world.CreateEntity(std::string("W").append(std::to_string(i)), p);
            w->transform.SetPosition(points[i]);
        }
        // Called once the waypoints exist and are placed, as the path takes its list from its
        // children. Without points the list stays empty, which one test relies on.
        path->RebuildFromChildren();
        Entity* f = s.world.CreateEntity("Follower");
        follower = f->AddComponent<MoveOnPath>();
        follower->pathToFollow = path;
        follower->speed = 6;
        // The seat lies half a unit ahead of the follower; a carried enemy is held there and not
        // at the follower's own position.
        Entity* seat = s.world.CreateEntity("Seat", f);
        seat->transform.SetLocalPosition({0, 0, 0.5f});
        follower->pointToFollow = seat;
    }
};

TEST(Paths, AFollowerLoopsRoundItsWaypointsInOrder) {
    PathScene p({{0, 0, 4}, {4, 0, 4}, {4, 0, 0}});
    ASSERT_EQ(p.path->path_objs.size(), 3u);
    std::vector<int> visited{p.follower->currentWaypointId};
    // From the origin, six waypoints take about 25.7 units, or 4.3 s at speed 6. The limit of 300
    // frames, 10 s, only stops a stuck follower from hanging the test.
    for (int i = 0; i < 300 && visited.size() < 7; ++i) {
        p.s.Frames(1);
        if (p.follower->currentWaypointId != visited.back()) visited.push_back(p.follower->currentWaypointId);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    // It faces where it goes.
    const vec3 ahead = p.path->path_objs[size_t(p.follower->currentWaypointId)]->transform.Position() -
                       p.follower->GetTransform().Position();
    // The direction was taken before these frames. Ten of them cover 2 units of a leg about 5.7
    // long, so the follower is still on it and has had time to turn.
    p.s.Frames(10);
    // A dot product above 0.5 means facing within 60 degrees of the waypoint.
    EXPECT_GT(glm::dot(p.follower->GetTransform().Forward(), glm::normalize(ahead)), 0.5f);
}

TEST(Paths, AnEmptyPathLeavesItsFollowerStandingStill) {
    PathScene p({});
    p.follower->GetTransform().SetPosition({1, 0, 1});
    p.s.Frames(30);
    EXPECT_EQ(p.follower->GetTransform().Position(), vec3(1, 0, 1));
    EXPECT_EQ(p.follower->currentWaypointId, 0);
}

TEST(Paths, ACarriedEnemyStopsBeingMovedOnceDead) {
    // Away from the player, who would knock the rider down.
    PathScene p({{20, 0, 10}, {30, 0, 10}});
    p.follower->GetTransform().SetPosition({20, 0, 0});
    EnnemyController* e = p.s.MakeEnemy("Rider", {20, 0, 0});
    p.follower->ennemyFollowing = e;
    p.s.Frames(10);
    const vec3 seat = p.follower->pointToFollow->transform.Position();
    EXPECT_LT(glm::distance(e->GetTransform().Position(), seat), 0.3f);
    e->DieNotWithSlice();
    const vec3 fell = e->GetTransform().Position();
    // Twenty frames at speed 6 take the follower about 4 units further along its 10-unit leg, so a
    // body still being carried would clearly have left the spot where it fell.
    p.s.Frames(20);
    EXPECT_LT(glm::distance(e->GetTransform().Position(), fell), 1e-4f);
    EXPECT_GT(glm::distance(p.follower->GetTransform().Position(), fell), 2);
}

}  // namespace
}  // namespace game
