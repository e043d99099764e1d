#pragma once
// The autoplay bot's thinking, apart from the world: given what flies and what shoots around the
// player, pick the stick direction that makes progress toward the target without being hit over
// the next moment. Time only runs while the thumb drags, so a player can always stop and read the
// field; the planner does the same every frame by playing each candidate direction forward.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

struct BotThreat {
    enum class Kind {
        Straight,  // flies along `velocity`
        Homing,    // flies along `velocity`, then turns toward the player after `homingAfter` seconds
        Shot,      // a shot not fired yet: leaves `position` in `firesIn` s along its enemy's facing
                   // (which turns toward the player meanwhile), `yaw` degrees aside, at `speed`
        Blade,     // an enemy's held weapon, the segment `position`..`tip`, carried as its enemy turns
                   // toward the player and runs at it; with `spin` > 0 it sweeps a circle of that
                   // radius around the enemy instead
        Keepout,   // something the player's own blade must not touch (a hostage): the player may not
                   // come within `radius` of `position` (flat), nor closer than it already is
    };
    Kind kind = Kind::Straight;
    engine::vec3 position{0};
    engine::vec3 velocity{0};     // units per scaled second
    float radius = 0.3f;          // how far from its centre it touches
    float turnRate = 0;           // homing: share of the remaining turn per second
    float homingAfter = 0;        // homing: seconds of straight flight left
    float firesIn = 0;            // shot: seconds before it leaves
    float speed = 0;              // shot: flight speed once fired
    float yaw = 0;                // shot: turn from the enemy's facing, degrees (a volley's spread)
    bool homes = false;           // shot: a homing missile (`turnRate`, `homingAfter` once fired)
    engine::vec3 tip{0};          // blade: the weapon's far end
    float spin = 0;               // blade: radius of the circle a spinning enemy's weapon sweeps
    // Shots and blades belong to an enemy: cutting it first (or running into it) ends the threat.
    bool owned = false;
    engine::vec3 owner{0};
    engine::vec3 ownerVelocity{0};  // shot: how its enemy moves meanwhile
    float ownerRadius = 0.35f;
    // Blade and shot: how its enemy moves. It turns toward the player by `ownerTurn` of the
    // remaining turn per second and runs at `ownerSpeed` (toward the player; a sword runner stops
    // within 1 unit).
    engine::vec3 ownerFacing{0, 0, 1};
    float ownerTurn = 0;
    float ownerSpeed = 0;
    float ownerStopsWithin = 0;
    // Blade: a pose the weapon takes only once its enemy stands within this distance (flat) of the
    // player (a sword runner's strike), and keeps from then on; 0: always.
    float strikesWithin = 0;
    // Straight: only dangerous from `from` to `until` seconds on (a ricochet's second leg starts
    // where the first one meets the wall).
    float from = 0;
    float until = 1e9f;
    std::string what;             // for reports: the template or entity name
};

// Ground that kills or must not be walked on: a burning fire floor, a trap, the patch a fire
// breather is about to set alight. A flat circle.
struct BotHazard {
    engine::vec3 at{0};
    float radius = 1;
    std::string what;
};

struct BotSituation {
    engine::vec3 player{0};
    float playerSpeed = 6;        // units per scaled second at full deflection
    bool hasTarget = false;
    engine::vec3 target{0};
    engine::vec2 lastStick{0, 1};
    std::vector<BotThreat> threats;
    // Whether the player can stand at a point (ground below it); empty: everywhere.
    std::function<bool(const engine::vec3&)> standable;
    // What `standable` answers at a point without looking anything up, if it knows already;
    // empty: nothing is known.
    std::function<std::optional<bool>(const engine::vec3&)> groundKnown;
    std::vector<BotHazard> hazards;
};

// A line of play over the next moment: `first` (a unit flat direction) until `turnAt` seconds,
// then `then`. A straight line turns at the horizon.
struct BotPath {
    engine::vec3 first{0, 0, 1};
    float turnAt = 1e9f;
    engine::vec3 then{0, 0, 1};

    engine::vec3 HeadingAt(float t) const { return t < turnAt ? first : then; }
    engine::vec3 At(engine::vec3 from, float speed, float t) const {
        return t < turnAt ? from + first * (speed * t) : from + first * (speed * turnAt) + then * (speed * (t - turnAt));
    }
};

struct BotPlan {
    engine::vec2 stick{0, 1};     // full deflection, stick x along world X, y along world Z
    float hitIn = -1;             // seconds to the first predicted hit on the chosen line; -1: none
    std::string danger;           // what would hit first on the chosen line
};

class ThreatSteps;  // the planner's step loop, resumable

// What one threat does on the first leg of lines that turn at the same time after the same first
// leg: before the turn it cannot tell them apart, so the first of them to play it keeps it for
// the others. Empty until then.
struct FirstLeg {
    FirstLeg();
    ~FirstLeg();
    FirstLeg(FirstLeg&&) noexcept;
    FirstLeg& operator=(FirstLeg&&) noexcept;
    std::unique_ptr<ThreatSteps> steps;
};

class AutoplayPlanner {
public:
    static constexpr int kHeadings = 32;      // straight lines tried every frame
    static constexpr int kTurnHeadings = 12;  // directions of the lines that turn once, tried near danger
    static constexpr float kHorizon = 1.2f;   // seconds played forward
    static constexpr float kStep = 1.0f / 30; // the game's frame

    static BotPlan Choose(const BotSituation& s);

    // Seconds until `threat` first touches a player leaving `from` along `path` at `speed`;
    // negative when it does not within the horizon. When the player cuts the threat's enemy
    // first, `cutAt` (if given) receives when; `gap` (if given) the least room left between the
    // threat and the player on the way (negative on a hit); for a threat that provably passes well
    // clear, at least the room the planner wants, a lower bound of the least room.
    static float TimeToHit(const BotThreat& threat, engine::vec3 from, const BotPath& path, float speed,
                           float* cutAt = nullptr, float* gap = nullptr);
    // The same for a line that shares its first leg (and turn time) with others, `shared` kept
    // for `threat` from one such line to the next: the same answers, the first leg played once.
    static float TimeToHit(const BotThreat& threat, engine::vec3 from, const BotPath& path, float speed,
                           float* cutAt, float* gap, FirstLeg& shared);
    // The same by playing every step: what `TimeToHit` answers without the steps where it can
    // (a threat that provably stays clear of the line) must agree with this.
    static float TimeToHitByStepping(const BotThreat& threat, engine::vec3 from, const BotPath& path, float speed,
                                     float* cutAt = nullptr, float* gap = nullptr);
    static float TimeToHit(const BotThreat& threat, engine::vec3 from, engine::vec3 heading, float speed) {
        return TimeToHit(threat, from, BotPath{heading, 1e9f, heading}, speed);
    }

    // Whether a blade or a shot (`Blade`, `Shot`) provably stays out of reach of a player leaving
    // `from` along `path`: no hit, no cut of its enemy and more room than the planner weighs on
    // the whole way. `muzzle` is how far (flat) the shot leaves from its shooter, `extent` how far
    // the blade reaches from its enemy. Cheaper than playing the steps, and never true where
    // they could find anything.
    static bool StaysOutOfReach(const BotThreat& threat, engine::vec3 from, const BotPath& path, float speed,
                                float muzzle, float extent);

    // Whether a player at `me` heading along `heading` cuts (or runs into) an enemy of body radius
    // `radius` at `enemy`: the blade is held in the right hand, pointing ahead. Running into it
    // counts only when `runningIntoCounts`.
    static bool Cuts(engine::vec3 me, engine::vec3 heading, engine::vec3 enemy, float radius,
                     bool runningIntoCounts = true);
};

}  // namespace game
