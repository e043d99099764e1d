#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

void ExpectNear(const vec3& a, const vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A scene with a rigged camera and three virtual cameras placed apart.
struct RigScene {
    World world;
    Entity* cameraEntity = world.CreateEntity("Main Camera");
    Camera* camera = cameraEntity->AddComponent<Camera>();
    CameraRig* rig = cameraEntity->AddComponent<CameraRig>();
    VirtualCamera* ig = Make("vcamIG", vec3(0, 10, -10));
    VirtualCamera* win = Make("vcamWin", vec3(10, 0, 0));
    VirtualCamera* boss = Make("vcamBossBegin", vec3(-10, 0, 0));

    VirtualCamera* Make(const char* name, vec3 at) {
        Entity* e = world.CreateEntity(name);
        e->transform.SetPosition(at);
        return e->AddComponent<VirtualCamera>();
    }
    // The game's switch: both standing cameras to 0, then the chosen one to 20.
    void Switch(VirtualCamera* to) {
        win->SetPriority(0);
        ig->SetPriority(0);
        to->SetPriority(20);
    }
    vec3 CameraAt() const { return cameraEntity->transform.Position(); }
};

}  // namespace

TEST(CameraRig, HighestPriorityThenTheOneRaisedLast) {
    RigScene s;
    s.ig->SetPriority(11);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.ig);
    EXPECT_EQ(s.CameraAt(), vec3(0, 10, -10));

    // The boss intro: the boss camera goes to 20, the standing ones to 0.
    s.Switch(s.boss);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.boss);
    EXPECT_EQ(s.CameraAt(), vec3(-10, 0, 0));

    // Back to the in-game camera: the boss camera keeps 20, and the in-game one, raised later
    // to the same 20, must still win.
    s.Switch(s.ig);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.boss->priority, 20);
    EXPECT_EQ(s.rig->LiveCamera(), s.ig);
    EXPECT_EQ(s.CameraAt(), vec3(0, 10, -10));

    s.Switch(s.win);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.win);

    // A disabled camera drops out; of the two left at 20, the newer raise (the in-game camera
    // raised after the boss camera) takes over.
    s.win->SetEnabled(false);
    s.ig->SetPriority(20);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.ig);
    // Re-enabling counts as a raise.
    s.win->SetEnabled(true);
    s.win->SetPriority(20);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.win);
}

TEST(CameraRig, DirectPriorityWritesCountAsRaises) {
    RigScene s;
    s.world.Frame(kFrame);
    // All at the default 10: the last enabled (the boss camera, made last) is live.
    EXPECT_EQ(s.rig->LiveCamera(), s.boss);
    s.ig->priority = 20;
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.ig);
    s.win->priority = 20;  // written later than the in-game camera's, so it wins the tie
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.win);
    s.win->priority = 20;  // the same value again changes nothing
    s.ig->SetPriority(20);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.rig->LiveCamera(), s.ig);
}

TEST(CameraRig, FramingBodyKeepsDistanceAndClearedFollowStays) {
    RigScene s;
    Entity* player = s.world.CreateEntity("Player");
    player->transform.SetPosition(vec3(2, 0, 5));
    s.ig->GetEntity()->transform.SetRotation(math::Euler(45, 0, 0));  // looking down at 45 degrees
    s.ig->SetFollow(player);
    s.ig->SetCameraDistance(20);
    s.ig->SetPriority(20);
    s.world.Frame(kFrame);
    const vec3 forward = s.ig->GetTransform().Forward();
    ExpectNear(s.CameraAt(), vec3(2, 0, 5) - forward * 20.0f);
    EXPECT_NEAR(glm::distance(s.CameraAt(), player->transform.Position()), 20, 1e-4f);

    // Fever mode pulls the camera back: the distance can be read and set.
    EXPECT_FLOAT_EQ(s.ig->CameraDistance(), 20);
    s.ig->SetCameraDistance(25);
    player->transform.SetPosition(vec3(2, 0, 9));
    s.world.Frame(kFrame);
    ExpectNear(s.CameraAt(), vec3(2, 0, 9) - forward * 25.0f);
    ExpectNear(s.cameraEntity->transform.Forward(), forward);

    // A lost level clears the follow target: the camera stays where it is.
    const vec3 before = s.CameraAt();
    s.ig->ClearFollow();
    player->transform.SetPosition(vec3(50, 0, 50));
    for (int i = 0; i < 5; ++i) s.world.Frame(kFrame);
    EXPECT_EQ(s.CameraAt(), before);
    // So does a destroyed target.
    s.ig->SetFollow(player);
    s.world.Frame(kFrame);
    const vec3 followed = s.CameraAt();
    s.world.Destroy(player);
    for (int i = 0; i < 3; ++i) s.world.Frame(kFrame);
    EXPECT_EQ(s.CameraAt(), followed);
}

TEST(CameraRig, LookTargetAimsAndLensIsHandedOver) {
    RigScene s;
    Entity* boss = s.world.CreateEntity("Boss");
    boss->transform.SetPosition(vec3(-10, 0, 10));
    s.boss->lookAt = boss;
    s.boss->fieldOfView = 40;
    s.Switch(s.boss);
    s.world.Frame(kFrame);
    ExpectNear(s.cameraEntity->transform.Forward(), vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(s.camera->fieldOfView, 40);
}

TEST(CameraRig, OptionalBlendEasesBetweenCamerasInRealTime) {
    RigScene s;
    s.rig->blendTime = 0.5f;
    s.world.time.timeScale = 0;  // the blend runs on real time by default
    s.ig->SetPriority(20);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.CameraAt(), s.ig->GetTransform().Position());  // the first choice is a cut
    EXPECT_FALSE(s.rig->IsBlending());

    s.Switch(s.win);
    const vec3 from = s.CameraAt(), to = s.win->GetTransform().Position();
    float lastDistance = glm::distance(from, to);
    for (int i = 0; i < 14; ++i) {
        s.world.Frame(kFrame);
        const float d = glm::distance(s.CameraAt(), to);
        EXPECT_LT(d, lastDistance);
        lastDistance = d;
    }
    EXPECT_TRUE(s.rig->IsBlending());
    EXPECT_GT(lastDistance, 0.0f);
    s.world.Frame(kFrame);  // 15 frames: 0.5 s
    EXPECT_FALSE(s.rig->IsBlending());
    ExpectNear(s.CameraAt(), to);
}

TEST(Camera, PortraitLensAndScreenRays) {
    World world;
    Entity* e = world.CreateEntity("Main Camera");
    auto* cam = e->AddComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->aspect, 0.5625f);
    e->transform.SetPosition(vec3(1, 2, 3));
    e->transform.SetRotation(math::Euler(30, 40, 0));
    const CameraRay centre = cam->ScreenPointToRay(vec2(360, 640));
    ExpectNear(centre.direction, e->transform.Forward());
    EXPECT_NEAR(glm::distance(centre.origin, vec3(1, 2, 3)), cam->nearClipPlane, 1e-3f);
    // A point seen through a pixel maps back to that pixel.
    for (vec2 pixel : {vec2(0, 0), vec2(720, 1280), vec2(100, 900)}) {
        const CameraRay r = cam->ScreenPointToRay(pixel);
        const vec3 p = r.origin + r.direction * 17.0f;
        const vec3 screen = cam->WorldToScreenPoint(p);
        EXPECT_NEAR(screen.x, pixel.x, 1e-2f);
        EXPECT_NEAR(screen.y, pixel.y, 1e-2f);
        EXPECT_GT(screen.z, 0);
    }
    EXPECT_LT(cam->WorldToScreenPoint(vec3(1, 2, 3) - e->transform.Forward() * 5.0f).z, 0);
    // A taller than wide picture: the top edge is further from the centre than the side edge.
    const float up = math::Angle(cam->ScreenPointToRay(vec2(360, 1280)).direction, centre.direction);
    const float side = math::Angle(cam->ScreenPointToRay(vec2(720, 640)).direction, centre.direction);
    EXPECT_NEAR(up, 30, 1e-2f);
    EXPECT_LT(side, up);
}
