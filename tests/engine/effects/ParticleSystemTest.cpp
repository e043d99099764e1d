/*
 * Runs particle emitters through whole world frames and checks how many particles live, where they
 * are and what becomes of the emitter's entity. MakeEmitter builds an entity while it is switched
 * off, lets the test set its fields and then activates it, which starts play. Frames then advances
 * the world in fixed steps, so the expected counts follow from rate, lifetime and number of
 * frames.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/TemplateLoader.h"
#include "engine/effects/ParticleSystem.h"

using namespace engine;

namespace {

// At this step 15 frames are 0.5 s and 30 frames are 1 s, which the frame counts below rely on.
constexpr float kFrame = 1.0f / 30.0f;

void Frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Frame(kFrame);
}

// An emitter made inactive, tuned, then switched on (as a template instance would be).
ParticleSystem* MakeEmitter(World& world, const std::function<void(ParticleSystem&)>& tune) {
    // The order matters. The component is added while the entity is inactive, so activation is
    // what starts it, with the tuned values in place; a burst would otherwise use the defaults.
    // Emission over time is set to 0 first, so a test gets just the emission it asks for, and tune
    // may override both that and the seed.
    Entity* e = world.CreateEntity("Fx");
    e->SetActive(false);
    auto* ps = e->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->seed = 7;
    tune(*ps);
    e->SetActive(true);
    return ps;
}

}  // namespace

// Follows a one-shot burst through its end. The stop action must wait until the last particle has
// died, not just until the emission cycle is over.
TEST(ParticleSystem, OneShotEffectEndsWithItsStopAction) {
    struct Case {
        ParticleStopAction action;
        bool entityLives, entityActive;
    } cases[] = {
        {ParticleStopAction::None, true, true},
        {ParticleStopAction::Disable, true, false},
        {ParticleStopAction::Destroy, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        World world;
        ParticleSystem* ps = MakeEmitter(world, [&](ParticleSystem& p) {
            p.looping = false;
            p.duration = 0.5f;
            p.burstCount = 5;
            p.startLifetime = 1;
            p.stopAction = c.action;
        });
        // A Ref turns false once its entity is destroyed, whereas ps is a plain pointer into it.
        // In the Destroy case ps must not be used after that, so the later checks on it stay
        // inside the if.
        Ref<Entity> entity = ps->GetEntity();
        EXPECT_TRUE(ps->IsPlaying());
        EXPECT_EQ(ps->ParticleCount(), 5u);  // the burst comes with Play
        // 20 frames are about 0.67 s: past the duration of 0.5 s but short of the 1 s lifetime.
        Frames(world, 20);
        EXPECT_FALSE(ps->IsPlaying());  // the cycle is over after 0.5 s...
        EXPECT_TRUE(ps->IsAlive());     // ...but its particles still live
        EXPECT_EQ(ps->ParticleCount(), 5u);
        EXPECT_TRUE(entity->ActiveSelf());
        // 31 frames in total are about 1.03 s, so the burst has just died and the stop action has
        // run.
        Frames(world, 11);
        EXPECT_EQ(static_cast<bool>(entity), c.entityLives);
        if (entity) {
            EXPECT_EQ(entity->ActiveSelf(), c.entityActive);
            EXPECT_FALSE(ps->IsAlive());
        }
    }
}

// Each case runs 30 frames, 1 s of real time, at 10 particles per second. Half speed gives 5, and
// a stopped clock gives 0 unless the system uses unscaled time. The lifetime of 5 s keeps deaths
// out of the count.
TEST(ParticleSystem, EmissionOverTimeFollowsTheChosenClock) {
    struct Case {
        float timeScale;
        bool unscaled;
        size_t expected;
    } cases[] = {{1, false, 10}, {0.5f, false, 5}, {0, false, 0}, {0, true, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        World world;
        world.time.timeScale = c.timeScale;
        ParticleSystem* ps = MakeEmitter(world, [&](ParticleSystem& p) {
            p.rateOverTime = 10;
            p.startLifetime = 5;
            p.unscaledTime = c.unscaled;
        });
        Frames(world, 30);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
    }
    // The trail of sonic mode: the rate is switched on and off at run time.
    World world;
    ParticleSystem* ps = MakeEmitter(world, [](ParticleSystem& p) { p.startLifetime = 5; });
    ps->SetEmissionRateOverTime(10);
    Frames(world, 15);
    ps->SetEmissionRateOverTime(0);
    Frames(world, 15);
    EXPECT_EQ(ps->ParticleCount(), 5u);
}

// Zero speed and world space keep each particle where it was laid, so positions show the spacing
// directly. At 5 per unit that is one every 0.2 units: index 0 at x = 0.2 and index 9 at x = 2.0,
// oldest first.
TEST(ParticleSystem, EmissionOverDistanceLaysATrailAlongThePath) {
    World world;
    ParticleSystem* ps = MakeEmitter(world, [](ParticleSystem& p) {
        p.rateOverDistance = 5;
        p.startSpeed = 0;
        p.startLifetime = 10;
        p.simulationSpace = ParticleSpace::World;
    });
    Frames(world, 3);
    EXPECT_EQ(ps->ParticleCount(), 0u);  // standing still lays nothing
    for (int i = 0; i < 20; ++i) {
        ps->GetEntity()->transform.Translate(vec3(0.1f, 0, 0), Space::World);
        world.Frame(kFrame);
    }
    ASSERT_EQ(ps->ParticleCount(), 10u);  // 2 units at 5 per unit
    for (size_t i = 0; i < ps->ParticleCount(); ++i) {
        const vec3 p = ps->WorldPosition(ps->Particles()[i]);
        EXPECT_NEAR(p.x, 0.2f * static_cast<float>(i + 1), 1e-3f);
        EXPECT_NEAR(p.y, 0, 1e-5f);
    }
}

TEST(ParticleSystem, ParticlesMoveGrowAndFadeOverTheirLife) {
    World world;
    ParticleSystem* ps = MakeEmitter(world, [](ParticleSystem& p) {
        p.burstCount = 1;
        p.coneAngle = 0;
        p.startSpeed = 4;
        p.startLifetime = 1;
        p.startSize = 2;
        p.sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
        p.startColor = Color(1, 0, 0, 1);
        p.endColor = Color(0, 0, 1, 0);
        p.gravityModifier = 1;
        p.looping = false;
    });
    Entity* e = ps->GetEntity();
    e->transform.SetPosition(vec3(1, 0, 0));
    e->transform.SetRotation(math::Euler(0, 90, 0));  // forward is +X
    // The burst of one particle came at activation, before the entity was moved and turned. It is
    // cleared so that the particle under test starts from the new placement.
    ps->Clear();
    ps->Emit(1);
    // Half of the 1 s life. The particle has gone 4 * 0.5 = 2 units along +X from x = 1, its size
    // is 2 * 0.5 = 1 and its colour lies midway between start and end. With g at 9.81 the fall is
    // near 1.2; the bounds leave room for stepwise integration.
    Frames(world, 15);
    ASSERT_EQ(ps->ParticleCount(), 1u);
    const auto& p = ps->Particles()[0];
    const vec3 at = ps->WorldPosition(p);
    EXPECT_NEAR(at.x, 1 + 4 * 0.5f, 1e-3f);
    EXPECT_LT(at.y, -1.0f);  // gravity pulled it down about g t^2 / 2
    EXPECT_GT(at.y, -1.5f);
    EXPECT_NEAR(ps->SizeOf(p), 1.0f, 1e-3f);
    const Color c = ps->ColorOf(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-3f);
    EXPECT_NEAR(c.b, 0.5f, 1e-3f);
    EXPECT_NEAR(c.a, 0.5f, 1e-3f);
}

TEST(ParticleSystem, LocalParticlesRideWithTheEmitterWorldOnesStay) {
    for (ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
        World world;
        ParticleSystem* ps = MakeEmitter(world, [&](ParticleSystem& p) {
            p.burstCount = 1;
            p.startSpeed = 0;
            p.startLifetime = 5;
            p.simulationSpace = space;
        });
        // The particle was born at the origin when the emitter was activated, so only one in local
        // space follows this move to z = 3.
        ps->GetEntity()->transform.SetPosition(vec3(0, 0, 3));
        Frames(world, 2);
        const vec3 at = ps->WorldPosition(ps->Particles()[0]);
        EXPECT_NEAR(at.z, space == ParticleSpace::Local ? 3 : 0, 1e-5f);
    }
}

TEST(ParticleSystem, StopPlayAndActivation) {
    World world;
    ParticleSystem* ps = MakeEmitter(world, [](ParticleSystem& p) {
        p.burstCount = 3;
        p.rateOverTime = 30;
        p.startLifetime = 0.5f;
    });
    Frames(world, 5);
    const size_t before = ps->ParticleCount();
    ps->Play();  // already playing: no new burst
    EXPECT_EQ(ps->ParticleCount(), before);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    // These frames bring the oldest particle to 8 frames, about 0.27 s, which is still under the
    // 0.5 s lifetime. The 15 frames after them make even the newest older than that.
    Frames(world, 3);
    EXPECT_EQ(ps->ParticleCount(), before);  // nothing new, nothing died yet
    Frames(world, 15);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    ps->Play();
    EXPECT_EQ(ps->ParticleCount(), 3u);
    // Passing true also removes the living particles, where the plain Stop above let them live out
    // their time.
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    // The lightning effect is shown by activating its entity: it plays on activation.
    ps->GetEntity()->SetActive(false);
    ps->GetEntity()->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 3u);
    // An inactive system freezes.
    ps->GetEntity()->SetActive(false);
    Frames(world, 30);
    EXPECT_EQ(ps->ParticleCount(), 3u);
}

// The wide cone and the radius give random numbers a part in each position, so equal positions
// show that equal seeds repeat. At 60 per second, 30 frames would make 60 particles, so both
// systems reach the cap of 20 and warn once each.
TEST(ParticleSystem, SeededSystemsRepeatAndTheCapIsReportedOnce) {
    World world;
    auto tune = [](ParticleSystem& p) {
        p.rateOverTime = 60;
        p.coneAngle = 90;
        p.shapeRadius = 1;
        p.startLifetime = 10;
        p.maxParticles = 20;
    };
    LogCapture cap;
    ParticleSystem* a = MakeEmitter(world, tune);
    ParticleSystem* b = MakeEmitter(world, tune);
    Frames(world, 30);
    ASSERT_EQ(a->ParticleCount(), 20u);
    for (size_t i = 0; i < a->ParticleCount(); ++i)
        EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2);  // once per system, not per dropped particle
    EXPECT_TRUE(cap.Contains("more than maxParticles (20)"));
}

TEST(ParticleSystem, SelfRemovingEffectTemplate) {
    auto tpl = TemplateLoader::FromJson(R"({
      "name": "HitFx",
      "components": [{"type": "ParticleSystem", "fields": {
        "looping": false, "duration": 0.2, "burstCount": 8, "rateOverTime": 0, "startLifetime": 0.3,
        "stopAction": "Destroy", "simulationSpace": "World", "additive": true}}]
    })", "hit effect");
    ASSERT_TRUE(tpl);
    World world;
    Ref<Entity> fx = world.Instantiate(tpl.get(), vec3(0, 1, 0), quat(1, 0, 0, 0));
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->GetComponent<ParticleSystem>()->ParticleCount(), 8u);
    // 10 frames are about 0.33 s, past both the 0.2 s duration and the 0.3 s lifetime, so the stop
    // action has destroyed the entity and the Ref reads false.
    Frames(world, 10);
    EXPECT_FALSE(fx);
}
