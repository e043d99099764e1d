// The bot's reading of a fire breather: the ground it keeps off while the breather attacks must
// hold every patch the real sweep lays, however high the flame is held and however far its line
// meets the floor, and leave the ground behind the breather free.
#include <gtest/gtest.h>

#include <cmath>

#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

bool Covered(const std::vector<BotHazard>& hazards, vec3 p) {
    for (const BotHazard& h : hazards)
        if (std::hypot(p.x - h.at.x, p.z - h.at.z) < h.radius) return true;
    return false;
}

TEST(AutoplayFlame, TheGroundReadAheadOfABreathersSweepHoldsEveryPatchItLays) {
    struct Case {
        float height, pitch, sweep;  // the flame's height, its tilt toward the floor, the sweep's angle
        const char* what;
    };
    const Case cases[] = {
        {1.2f, 45, 30, "a flame held low, steep: the floor close ahead"},
        {2.0f, 12, 30, "a flame held high, nearly level: the floor some 9 ahead"},
        {1.6f, 20, 50, "a wider sweep"},
    };
    for (const Case& c : cases) {
        EnemyScene s;
        s.player->GetTransform().SetPosition({0, 0, 12});
        auto patch = EnemyScene::MarkerTemplate("Patch");
        EnnemyController* e = s.MakeEnemy("Breather", {0, 0, 0}, 0, [&](EnnemyController& x) {
            x.flammeEnnemy = true;
            x.attackInstantly = true;
            x.shootInstantly = true;  // its timer already run out
            x.directionTurnFireFirst = c.sweep;
            x.timeTurnFireFirst = 0.5f;
            x.fireFXShoot = Asset<Template>(patch);
            x.timeBetweenInstantiateFire = 0.05f;
            x.timeBetweenAttack = 10;
            Entity* flame = s.world.CreateEntity("Flame", x.GetEntity());
            flame->transform.SetLocalPosition({0, c.height, 0.3f});
            flame->transform.SetLocalRotation(math::Euler(c.pitch, 0, 0));
            auto* fx = flame->AddComponent<ParticleSystem>();
            fx->playOnAwake = false;
            x.muzzleFlash = fx;
        });
        s.StartLevel();
        std::vector<BotHazard> atStart, lastFrame;
        bool attacked = false;
        int seen = 0, checked = 0;
        for (int frame = 0; frame < 150 && !(attacked && !e->isAttacking); ++frame) {
            // What the bot reads before the frame runs is what it plans its move by.
            BotSituation now;
            AutoplayBot::ReadFlame(*e, now);
            if (e->isAttacking && !attacked) atStart = now.hazards;
            attacked = attacked || e->isAttacking;
            lastFrame = now.hazards;
            s.Frames(1);
            const std::vector<Entity*> patches = s.Named("Patch");
            for (size_t i = size_t(seen); i < patches.size(); ++i) {
                const vec3 p = patches[i]->transform.Position();
                EXPECT_TRUE(Covered(atStart, p)) << c.what << ": a patch at " << p.x << ", " << p.z
                                                 << " outside what was read when the attack began";
                EXPECT_TRUE(Covered(lastFrame, p)) << c.what << ": a patch at " << p.x << ", " << p.z
                                                   << " outside what was read the frame before";
                ++checked;
            }
            seen = int(patches.size());
        }
        EXPECT_TRUE(attacked) << c.what;
        EXPECT_GE(checked, 5) << c.what << ": the sweep laid too few patches to tell";
        EXPECT_FALSE(Covered(atStart, {0, 0, -3})) << c.what << ": the ground behind the breather is free";
        BotSituation after;
        AutoplayBot::ReadFlame(*e, after);
        EXPECT_TRUE(after.hazards.empty()) << c.what << ": nothing is read once the attack is over";
    }
}

}  // namespace
}  // namespace game
