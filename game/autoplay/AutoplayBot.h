#pragma once
// The autoplay bot: plays a level through the same input path as a thumb (the joystick's
// override), for content checks and soak runs. Each frame it reads the field (projectiles in
// flight, shots about to leave a gun, the ground's edges), lets the planner pick a safe line
// toward the nearest living enemy, lifts the thumb now and then as a player does, and reports
// the outcome as one JSON line on stdout: {"level", "result", "frames", "kills", "coins"}, plus
// "cause" on a loss (what was closest to the player when it died).

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/FieldScan.h"

namespace game {

class BallThrower;
class BilletEnnemy;
class BounceBall;
class BouncyMissile;
class ButtonActivate;
class EnnemyController;
class FinishLine;
class FireFloor;
class GameManager;
class Hostage;
class Missile;
class PlayerController;
class RobotController;
class TankMovement;
class Trap;
class TrapThrowMissile;

class AutoplayBot : public engine::System {
public:
    explicit AutoplayBot(engine::World& world);
    ~AutoplayBot() override;

    // Only runs with --autoplay.
    // `stay`: after its report the bot lets go and the run goes on (a script or a player takes
    // over the result screens) instead of quitting.
    static void Enable(bool on, bool stay = false);
    static bool Enabled();

    // What a run reported: the fields of its line.
    struct Outcome {
        int level = 0;
        std::string result;  // "win", "lose" or "timeout"
        long frames = 0;
        int kills = 0;
        float coins = 0;
        std::string cause;  // on a loss: what was closest to the player just before
        double thinking = 0;  // wall seconds the bot spent reading the field and planning
        // Wall seconds and frames from the first frame of the level's own scene (its start-up, the
        // scenes and templates loaded before, left out) to the report.
        double playing = 0;
        long playFrames = 0;
    };
    // The last report made in this process, none before the first: a program that plays many
    // levels in one process reads results here instead of parsing its own stdout.
    static const std::optional<Outcome>& LastOutcome();
    static void ForgetLastOutcome();
    // The JSON line printed for an outcome (without the line break).
    static std::string Line(const Outcome& outcome);

    // The ground a fire breather (`EnnemyController` or `BilletEnnemy`) attacking now may set
    // alight before its sweep ends, added to `s.hazards`.
    template <class E>
    static void ReadFlame(const E& e, BotSituation& s);

    void FrameStart(engine::World& world) override;

private:
    // One frame of play: read the field, plan, set the stick.
    void Drive(engine::World& world, const GameManager& gm, PlayerController& player);
    BotSituation Read(engine::World& world, PlayerController& player);
    // Burning fire floors, traps, the floor ahead of fire breathers, and jump pads and portals.
    void ReadHazards(BotSituation& s);
    // The next shot of a gun, a shuriken thrower or a throw, while it has not left yet (an
    // enemy or a billet enemy).
    template <class E>
    std::optional<BotThreat> ShotThreat(const E& e, double now, bool engaged);
    // The turns of a volley's projectiles from the shooter's facing, degrees.
    template <class E>
    static std::vector<float> VolleySpread(const E& e);
    // A turret's next volley (tank, missile trap, ball thrower), while it has not left yet.
    template <class T>
    void ReadTurret(const T& t, double now, BotSituation& s);
    // Billet enemies, turrets, balls and the second legs of ricochets.
    void ReadSecondFamily(engine::World& world, BotSituation& s);
    // A robot boss: its next volley while it has not left (one shot per launcher and missile).
    void ReadRobot(RobotController& r, double now, BotSituation& s);
    // Hostages: places the blade must keep away from.
    void ReadHostages(BotSituation& s);
    void Report(const std::string& result);
    // A boss level's waiting character, once its bridge is out and until it has been reached.
    static const engine::Entity* WaitingCharacter(const GameManager& gm);

    engine::World& world_;
    // Every kind the bot reads, gathered by one walk of the world at the start of each read.
    FieldScan<EnnemyController, RobotController, Missile, Hostage, BilletEnnemy, TankMovement, TrapThrowMissile,
              BallThrower, BouncyMissile, BounceBall, FireFloor, Trap, FinishLine, ButtonActivate>
        field_;
    long frames_ = 0;
    long outcomeFrame_ = -1;
    bool reported_ = false;
    int level_ = 0;
    int kills_ = 0;
    engine::vec2 lastStick_{0, 1};
    // When each gunner's current attack began (scaled time), to know when its shot leaves.
    std::unordered_map<std::uint64_t, double> attackStarted_;
    // Each enemy's size on the last frame: a wave that is still growing in is waited for.
    std::unordered_map<std::uint64_t, float> sizes_;
    bool growing_ = false;
    double thinkSeconds_ = 0;
    std::optional<std::chrono::steady_clock::time_point> playStart_;
    long playStartFrame_ = 0;
    engine::vec3 start_{0};  // where the player stood when the level started
    // Frames spent heading for each fever pad: one not reached soon is left alone.
    std::unordered_map<std::uint64_t, long> feverTried_;
    // Ground below each quarter-unit cell: 0 when there is, else the frame it was found missing
    // (looked at again a second later: at the level's first frames its ground may not be there yet).
    std::unordered_map<std::uint64_t, long> ground_;
    bool bridgeSeen_ = false;
    bool copied_ = false;  // the handed-out code has been copied; thank next
    // What came closest to the player on the last frame: the likely cause of a loss.
    std::string closest_;
};

}  // namespace game
