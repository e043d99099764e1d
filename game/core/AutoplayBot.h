#pragma once
// The autoplay bot: plays a level through the same input path as a thumb (the joystick's
// override), for content checks and soak runs. It drags toward the nearest living enemy, lifts
// the thumb now and then to plan, sidesteps projectiles coming at it, and reports the outcome as
// one JSON line on stdout: {"level", "result", "frames", "kills", "coins"}.

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace game {

class PlayerController;

class AutoplayBot : public engine::System {
public:
    explicit AutoplayBot(engine::World& world);
    ~AutoplayBot() override;

    // Only runs with --autoplay.
    static void Enable(bool on);
    static bool Enabled();

    // What a run reported: the fields of its line.
    struct Outcome {
        int level = 0;
        std::string result;  // "win", "lose" or "timeout"
        long frames = 0;
        int kills = 0;
        float coins = 0;
    };
    // The last report made in this process, none before the first: a program that plays many
    // levels in one process reads results here instead of parsing its own stdout.
    static const std::optional<Outcome>& LastOutcome();
    static void ForgetLastOutcome();
    // The JSON line printed for an outcome (without the line break).
    static std::string Line(const Outcome& outcome);

    void FrameStart(engine::World& world) override;

    // The deflection the bot gives for a player at `from`, heading for `to`, with a projectile
    // threat (position and velocity; zero velocity for none). Pure, for tests.
    static engine::vec2 Steer(engine::vec3 from, engine::vec3 to, engine::vec3 threat, engine::vec3 threatVelocity);

private:
    void Report(const std::string& result);

    engine::World& world_;
    long frames_ = 0;
    long outcomeFrame_ = -1;
    bool reported_ = false;
    int level_ = 0;
    int kills_ = 0;
};

}  // namespace game
