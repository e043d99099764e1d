#include "game/core/AutoplayBot.h"

#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameDate.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_SYSTEM(AutoplayBot, -200);

namespace {
bool gEnabled = false;
std::optional<AutoplayBot::Outcome> gLastOutcome;
// Every this many frames the thumb comes off the stick for one frame, as a player's does.
constexpr long kPlanEvery = 45;
// Frames let run after the outcome, so the win's progress advance is in the report.
constexpr long kSettleFrames = 5;

vec3 Flat(vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

AutoplayBot::AutoplayBot(World& world) : world_(world) {}

AutoplayBot::~AutoplayBot() {
    if (gEnabled && !reported_ && frames_ > 0) Report("timeout");
}

void AutoplayBot::Enable(bool on) { gEnabled = on; }
bool AutoplayBot::Enabled() { return gEnabled; }
const std::optional<AutoplayBot::Outcome>& AutoplayBot::LastOutcome() { return gLastOutcome; }
void AutoplayBot::ForgetLastOutcome() { gLastOutcome.reset(); }

std::string AutoplayBot::Line(const Outcome& o) {
    const nlohmann::ordered_json line = {
        {"level", o.level}, {"result", o.result}, {"frames", o.frames}, {"kills", o.kills}, {"coins", o.coins}};
    return line.dump();
}

vec2 AutoplayBot::Steer(vec3 from, vec3 to, vec3 threat, vec3 threatVelocity) {
    vec3 want = math::Normalized(Flat(to - from));
    const vec3 flight = Flat(threatVelocity);
    if (glm::length(flight) > 1e-3f) {
        const vec3 toMe = Flat(from - threat);
        const float ahead = glm::dot(toMe, math::Normalized(flight));
        // Coming at us and close: step off its line, to the side we already stand on.
        if (ahead > 0 && glm::length(toMe) < 6) {
            vec3 side = math::Normalized(glm::cross(vec3(0, 1, 0), flight));
            if (glm::dot(side, toMe) < 0) side = -side;
            want = math::Normalized(want * 0.3f + side);
        }
    }
    if (glm::length(want) < 1e-3f) want = vec3(0, 0, 1);
    return {want.x, want.z};  // the stick's x moves along world X, its y along world Z
}

void AutoplayBot::FrameStart(World& world) {
    if (!gEnabled || reported_) return;
    ++frames_;
    GameManager* gm = GameDate::gm.Get();
    PlayerController* player = gm ? gm->currentPlayer.Get() : nullptr;
    if (!gm || !player) return;  // still on the start-up scene
    if (outcomeFrame_ < 0) {
        // Read before the outcome: a win advances the progress to the next level.
        level_ = DateManager::Instance().Level() + 1;
        kills_ = player->nbrKill;
        if (gm->gameWin || gm->gameLose) outcomeFrame_ = frames_;
    }
    if (outcomeFrame_ >= 0) {
        Input::SetJoystickOverride(std::nullopt);
        if (frames_ - outcomeFrame_ >= kSettleFrames) {
            Report(gm->gameWin ? "win" : "lose");
            world.RequestQuit();
        }
        return;
    }
    if (frames_ % kPlanEvery == 0 && gm->gameStart) {
        Input::SetJoystickOverride(std::nullopt);
        return;
    }
    const vec3 me = player->GetTransform().Position();
    vec3 target = me + vec3(0, 0, 10);
    float best = std::numeric_limits<float>::max();
    for (EnnemyController* e : world.FindObjectsOfType<EnnemyController>()) {
        if (e->isDie) continue;
        const float d = glm::length(Flat(e->GetTransform().Position() - me));
        if (d < best) {
            best = d;
            target = e->GetTransform().Position();
        }
    }
    // The nearest projectile: anything flying whose component says it is a missile.
    vec3 threat(0), threatVelocity(0);
    float nearest = std::numeric_limits<float>::max();
    world.ForEachEntity([&](Entity& e) {
        if (!e.ActiveInHierarchy()) return;
        for (const auto& c : e.Components()) {
            if (c->TypeName().find("Missile") == std::string_view::npos) continue;
            const float d = glm::length(Flat(e.transform.Position() - me));
            if (d >= nearest) continue;
            nearest = d;
            threat = e.transform.Position();
            auto* rb = e.GetComponent<Rigidbody>();
            threatVelocity = rb ? rb->Velocity() : e.transform.Forward();
        }
    });
    Input::SetJoystickOverride(Steer(me, target, threat, threatVelocity));
}

void AutoplayBot::Report(const std::string& result) {
    reported_ = true;
    gLastOutcome = Outcome{level_, result, frames_, kills_, DateManager::Instance().Money()};
    std::printf("%s\n", Line(*gLastOutcome).c_str());
    std::fflush(stdout);
}

}  // namespace game
