// Where things stand in the levels: enemies apart, nothing on laid fire or in a trap's spikes, pads
// off the start lane and apart, cages and bases clear before a finish line, everyone on ground.
// Each rule is checked on a small layout that breaks it (so it is known to catch the fault) and
// then on every level the game ships (tools/levelgen.py --check holds the generator to the same
// rules, and to a clear way from the start to every enemy).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/EnnemyController.h"
#include "game/enemies/RobotController.h"
#include "game/level/ButtonActivate.h"
#include "game/level/FinishLine.h"
#include "game/level/FireFloor.h"
#include "game/level/Hostage.h"
#include "game/level/Jail.h"
#include "game/level/MoveOnPath.h"
#include "game/level/MovingPlatform.h"
#include "game/level/Trap.h"

namespace game {
namespace {

using namespace engine;

// Read gives an entity at most one of these, and each rule picks its subjects by them. A new role
// is checked by nothing until a rule's list names it.
enum class Role { Enemy, Base, Hostage, Cage, Pad, LaidFire, Spikes, Finish };

// One placed object, cut down to what the rules compare. It copies its strings and position, so it
// stays usable after the template it was read from is gone.
struct Thing {
    std::string name;
    std::string group;  // the level's child it belongs to ("Wave1", "Extras", ...)
    Role role;
    // Because this is a vec2, `at.y` holds the level's z throughout the rules, not a height.
    vec2 at;            // flat: x, z
};

// Edges of one ground piece seen from above. OnGround expects x0 <= x1 and z0 <= z1, and counts
// the edges as ground.
struct Box {
    float x0, x1, z0, z1;
};

// All that a rule gets to see, so the same rule runs unchanged on a hand-written fixture and on a
// level read from its template.
struct Layout {
    std::vector<Box> ground;
    std::vector<Thing> things;
};

// The rules compare strictly against these limits, so a thing at exactly the limit passes: two
// enemies 1.5 apart are fine, 1.49 apart are not.
constexpr float kSpacing = 1.5f;       // enemies standing together
constexpr float kFireReach = 0.94f;    // a laid fire at its largest
constexpr float kSpikeReach = 1.35f;   // a spike trap's spikes
constexpr float kRoom = 0.5f;          // between a reach and whoever stands beside it
constexpr float kStartLane = 1.8f;     // |x| under this ...
constexpr float kStartLaneEnd = 12.f;  // ... up to this far ahead of the start
constexpr float kPadsApart = 2.5f;
constexpr float kFinishClear = 3.f;

// Picks the things that have one of the roles, in the layout's order rather than the order of the
// roles. The pointers lead into `l.things`, so the layout must outlive the result and its list
// must not change meanwhile.
std::vector<const Thing*> Of(const Layout& l, std::initializer_list<Role> roles) {
    std::vector<const Thing*> out;
    for (const Thing& t : l.things)
        for (Role r : roles)
            if (t.role == r) out.push_back(&t);
    return out;
}

// Tests a point, not a footprint: something standing right on an edge passes even if its body
// hangs over. One box has to contain the point by itself, and with no ground at all the answer is
// false.
bool OnGround(const Layout& l, vec2 p) {
    for (const Box& b : l.ground)
        if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.z0 && p.y <= b.z1) return true;
    return false;
}

using Rule = std::function<std::vector<std::string>(const Layout&)>;

// The name does double duty: it labels failures, and the fixture test matches its cases to rules
// by this exact text, so renaming a rule means renaming it in the cases too.
struct NamedRule {
    const char* name;
    Rule check;
};

// Built once on the first call and shared by the tests. A check returns one line per fault, and an
// empty list means the layout passes. The ground rule has to stay last, because the gap check in
// the fixture test reaches it through `back()`.
const std::vector<NamedRule>& Rules() {
    static const std::vector<NamedRule> rules = {
        {"enemies of a group stand apart",
         [](const Layout& l) {
             std::vector<std::string> out;
             auto enemies = Of(l, {Role::Enemy, Role::Base});
             // Starting `k` after `i` visits each pair once and never compares an enemy with
             // itself.
             for (std::size_t i = 0; i < enemies.size(); ++i)
                 for (std::size_t k = i + 1; k < enemies.size(); ++k) {
                     const Thing &a = *enemies[i], &b = *enemies[k];
                     // Waves never stand together; the second family is there all along.
                     const bool together = a.group == b.group || a.group == "Extras" || b.group == "Extras";
                     if (together && glm::distance(a.at, b.at) < kSpacing) out.push_back(a.name + " by " + b.name);
                 }
             return out;
         }},
        {"nothing stands on laid fire",
         [](const Layout& l) {
             std::vector<std::string> out;
             // The limit is 0.94 + 0.5 = 1.44 between centres. In the fixtures, a gunner at (2.5,
             // 16) is about 1.12 from the fire at (2, 15) and fails, while one at (2, 16.6) is 1.6
             // away and passes.
             for (const Thing* f : Of(l, {Role::LaidFire}))
                 for (const Thing* t : Of(l, {Role::Enemy, Role::Base, Role::Hostage, Role::Cage, Role::Pad}))
                     if (glm::distance(f->at, t->at) < kFireReach + kRoom) out.push_back(t->name + " on " + f->name);
             return out;
         }},
        {"nobody stands in a trap's spikes",
         [](const Layout& l) {
             std::vector<std::string> out;
             // The limit here is 1.35 + 0.5 = 1.85: from a trap at (6, 20), a runner at (5, 21) is
             // about 1.41 away and fails, and one at (4, 21) is about 2.24 away and passes. Bases,
             // cages and pads are not held to this rule.
             for (const Thing* s : Of(l, {Role::Spikes}))
                 for (const Thing* t : Of(l, {Role::Enemy, Role::Hostage}))
                     if (glm::distance(s->at, t->at) < kSpikeReach + kRoom) out.push_back(t->name + " in " + s->name);
             return out;
         }},
        {"pads keep off the start lane and apart",
         [](const Layout& l) {
             std::vector<std::string> out;
             auto pads = Of(l, {Role::Pad});
             for (std::size_t i = 0; i < pads.size(); ++i) {
                 // The lane is |x| < 1.8 with z between -4 and 12. A pad at (1, 6) lies in it, one
                 // at (2, 6) does not. A pad can be reported both for the lane and for a close
                 // neighbour.
                 const vec2 p = pads[i]->at;
                 if (std::abs(p.x) < kStartLane && p.y > -4 && p.y < kStartLaneEnd)
                     out.push_back(pads[i]->name + " on the start lane");
                 for (std::size_t k = i + 1; k < pads.size(); ++k)
                     if (glm::distance(p, pads[k]->at) < kPadsApart) out.push_back(pads[i]->name + " by " + pads[k]->name);
             }
             return out;
         }},
        {"cages and bases stand clear before the finish line",
         [](const Layout& l) {
             std::vector<std::string> out;
             // With the line at z 36 the last allowed z is 33, so a base at 32.5 passes, and one
             // at 38, beyond the line, fails as well. A level without a finish line passes, since
             // the loop has nothing to run on.
             for (const Thing* line : Of(l, {Role::Finish}))
                 for (const Thing* t : Of(l, {Role::Cage, Role::Base}))
                     if (t->at.y > line->at.y - kFinishClear) out.push_back(t->name + " by or past the line");
             return out;
         }},
        {"whoever stands, stands on ground",
         [](const Layout& l) {
             std::vector<std::string> out;
             // Laid fire and spikes are left out of the list, so their own positions are not
             // checked against the ground.
             for (const Thing* t : Of(l, {Role::Enemy, Role::Base, Role::Hostage, Role::Cage, Role::Pad, Role::Finish}))
                 if (!OnGround(l, t->at)) out.push_back(t->name + " off the ground");
             return out;
         }},
    };
    return rules;
}

// The layout of a loaded level: its ground boxes and who stands where.
Layout Read(const Entity& root) {
    Layout l;
    // Only direct children of the root tagged Ground count as ground; a tagged entity deeper down
    // is not picked up.
    for (const auto& child : root.Children()) {
        if (child->CompareTag("Ground")) {
            // The scale is taken as the full size in x and z, centred on the position: x 0 with
            // scale 16 gives -8 to 8. Rotation is not considered.
            const vec3 p = child->transform.Position(), s = child->transform.LocalScale();
            l.ground.push_back({p.x - s.x / 2, p.x + s.x / 2, p.z - s.z / 2, p.z + s.z / 2});
        }
    }
    // A std::function rather than a plain lambda, because it calls itself for the children. The
    // group is handed down unchanged, so everything nested under "Wave1" is grouped as "Wave1"
    // however deep it sits.
    std::function<void(const Entity&, const std::string&)> walk = [&](const Entity& e, const std::string& group) {
        const vec3 p = e.transform.Position();
        auto add = [&](Role r) { l.things.push_back({e.Path(), group, r, vec2(p.x, p.z)}); };
        // The first match wins, so the order of this chain decides the role of an entity that
        // carries several of these components: an enemy controller outranks EnemyBase, for
        // instance.
        if (e.GetComponent<EnnemyController>() || e.GetComponent<BilletEnnemy>() || e.GetComponent<RobotController>())
            add(Role::Enemy);
        else if (e.GetComponent<EnemyBase>())
            add(Role::Base);
        else if (e.GetComponent<Hostage>())
            add(Role::Hostage);
        else if (e.GetComponent<Jail>())
            add(Role::Cage);
        else if (e.GetComponent<ButtonActivate>())
            add(Role::Pad);
        else if (const auto* f = e.GetComponent<FireFloor>(); f && f->timeFire > 10)
            add(Role::LaidFire);
        else if (const auto* t = e.GetComponent<Trap>(); t && t->spikeTrap)
            add(Role::Spikes);
        else if (e.GetComponent<FinishLine>())
            add(Role::Finish);
        // An enemy's or a hostage's parts are not things of their own.
        if (!l.things.empty() && l.things.back().name == e.Path() && l.things.back().role != Role::Spikes) return;
        // Reached when the entity got no role, or is a spike trap, so things placed beneath a trap
        // are still found.
        for (const auto& c : e.Children()) walk(*c, group);
    };
    // The walk starts at the root's children, whose names become the groups. The root itself never
    // gets a role.
    for (const auto& child : root.Children()) walk(*child, child->Name());
    return l;
}

// The ground spans x -8 to 8 and z -4 to 40, wide enough that a case about another rule doesn't
// trip the ground rule by accident.
Layout Fixture(std::vector<Thing> things) {
    Layout l;
    l.ground = {{-8, 8, -4, 40}};
    l.things = std::move(things);
    return l;
}

TEST(LevelPlacement, EachRuleCatchesTheFaultItIsFor) {
    struct Case {
        const char* rule;
        Layout bad;   // breaks the rule
        Layout good;  // the same things, moved just far enough
    };
    // Each bad layout may break only its own rule. In the first case, A and B share Wave1 at 0.9
    // apart and fail. In its good twin B moves to Wave2, where its closeness no longer matters,
    // and C stands 1.6 from A, just over 1.5.
    const std::vector<Case> cases = {
        {"enemies of a group stand apart",
         Fixture({{"A", "Wave1", Role::Enemy, {0, 12}}, {"B", "Wave1", Role::Enemy, {0.9f, 12}}}),
         Fixture({{"A", "Wave1", Role::Enemy, {0, 12}}, {"B", "Wave2", Role::Enemy, {0.9f, 12}},
                  {"C", "Wave1", Role::Enemy, {1.6f, 12}}})},
        {"enemies of a group stand apart",
         Fixture({{"Turret", "Extras", Role::Enemy, {3, 20}}, {"A", "Wave3", Role::Enemy, {3.5f, 20.5f}}}),
         Fixture({{"Turret", "Extras", Role::Enemy, {3, 20}}, {"A", "Wave3", Role::Enemy, {3, 21.6f}}})},
        {"nothing stands on laid fire",
         Fixture({{"Fire", "Hazards", Role::LaidFire, {2, 15}}, {"Gunner", "Wave1", Role::Enemy, {2.5f, 16}}}),
         Fixture({{"Fire", "Hazards", Role::LaidFire, {2, 15}}, {"Gunner", "Wave1", Role::Enemy, {2, 16.6f}}})},
        {"nothing stands on laid fire",
         Fixture({{"Fire", "Hazards", Role::LaidFire, {-3, 8}}, {"Fever", "Hazards", Role::Pad, {-3, 9}}}),
         Fixture({{"Fire", "Hazards", Role::LaidFire, {-3, 8}}, {"Fever", "Hazards", Role::Pad, {-3, 9.5f}}})},
        {"nobody stands in a trap's spikes",
         Fixture({{"Trap", "Hazards", Role::Spikes, {6, 20}}, {"Runner", "Wave2", Role::Enemy, {5, 21}}}),
         Fixture({{"Trap", "Hazards", Role::Spikes, {6, 20}}, {"Runner", "Wave2", Role::Enemy, {4, 21}}})},
        {"pads keep off the start lane and apart",
         Fixture({{"Sonic", "Hazards", Role::Pad, {1, 6}}}), Fixture({{"Sonic", "Hazards", Role::Pad, {2, 6}}})},
        {"pads keep off the start lane and apart",
         Fixture({{"Jump", "Gates", Role::Pad, {4, 20}}, {"Button", "Hazards", Role::Pad, {4, 22}}}),
         Fixture({{"Jump", "Gates", Role::Pad, {4, 20}}, {"Button", "Hazards", Role::Pad, {4, 22.6f}}})},
        {"cages and bases stand clear before the finish line",
         Fixture({{"Line", "FinishLine", Role::Finish, {0, 36}}, {"Base", "Extras", Role::Base, {0, 38}}}),
         Fixture({{"Line", "FinishLine", Role::Finish, {0, 36}}, {"Base", "Extras", Role::Base, {0, 32.5f}}})},
        {"cages and bases stand clear before the finish line",
         Fixture({{"Line", "FinishLine", Role::Finish, {0, 36}}, {"Cage", "Hostages", Role::Cage, {4, 35}}}),
         Fixture({{"Line", "FinishLine", Role::Finish, {0, 36}}, {"Cage", "Hostages", Role::Cage, {4, 30}}})},
        {"whoever stands, stands on ground",
         Fixture({{"Ninja", "Wave1", Role::Enemy, {9, 20}}}), Fixture({{"Ninja", "Wave1", Role::Enemy, {7.5f, 20}}})},
    };
    for (const Case& c : cases) {
        for (const NamedRule& r : Rules()) {
            const bool itsRule = std::string(r.name) == c.rule;
            // The bad layout must give faults for its own rule and none for the others, which also
            // shows that the rules don't overlap on it. A case whose name matches no rule fails
            // here too, as its faults are then unexpected.
            EXPECT_EQ(r.check(c.bad).empty(), !itsRule) << c.rule << " (bad layout), rule: " << r.name;
            EXPECT_TRUE(r.check(c.good).empty()) << c.rule << " (good layout), rule: " << r.name;
        }
    }
    // A gap between two ground boxes is not ground.
    Layout gap = Fixture({{"Gunner", "Wave1", Role::Enemy, {0, 21}}});
    // The gunner at z 21 falls between the first box's end at 20 and the second's start at 23.
    gap.ground = {{-8, 8, -4, 20}, {-8, 8, 23, 40}};
    EXPECT_FALSE(Rules().back().check(gap).empty());
}

TEST(LevelPlacement, EveryLevelKeepsEveryRule) {
    for (int n = 1; n <= 188; ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        auto tpl = Template::Load(path);
        ASSERT_TRUE(tpl && tpl->Root()) << path;
        const Layout l = Read(*tpl->Root());
        // This and the next check keep the rules from passing on nothing: a layout without enemies
        // would satisfy the spacing rule with no pair compared.
        ASSERT_FALSE(l.ground.empty()) << path;
        ASSERT_FALSE(Of(l, {Role::Enemy}).empty()) << path << ": nobody to fight";
        // Faults are added as non-fatal failures, so one run lists them for all levels, while a
        // level that fails to load ends the test at once.
        for (const NamedRule& r : Rules())
            for (const std::string& fault : r.check(l)) ADD_FAILURE() << path << ": " << r.name << ": " << fault;
    }
}

// Every course piece and kind has a job in several levels, not one showcase: a piece found in
// fewer than this many levels is as good as missing.
TEST(LevelPlacement, EveryPieceStandsInSeveralLevels) {
    constexpr int kLevelsEach = 5;
    using Has = std::function<bool(const Entity&)>;
    // Makes a predicate for one of ButtonActivate's mode flags, given as a pointer to member.
    // `mode` is captured by value because the predicate outlives this call.
    auto button = [](bool ButtonActivate::*mode) {
        return Has([mode](const Entity& e) {
            const auto* b = e.GetComponent<ButtonActivate>();
            return b && b->*mode;
        });
    };
    // Most pieces are recognised by a component, the jetpack by its entity's exact name, so
    // renaming that entity would bring its count down.
    const std::vector<std::pair<const char*, Has>> pieces = {
        {"jump pad", button(&ButtonActivate::jumpPlatform)},
        {"portal", button(&ButtonActivate::portalMode)},
        {"fever pad", button(&ButtonActivate::activateFeverMode)},
        {"sonic pad", button(&ButtonActivate::accelerateMode)},
        {"moving platform", [](const Entity& e) { return e.GetComponent<MovingPlatform>() != nullptr; }},
        {"patrol", [](const Entity& e) { return e.GetComponent<MoveOnPath>() != nullptr; }},
        {"billet fire breather",
         [](const Entity& e) {
             const auto* b = e.GetComponent<BilletEnnemy>();
             return b && b->flammeEnnemy;
         }},
        {"enemy base", [](const Entity& e) { return e.GetComponent<EnemyBase>() != nullptr; }},
        {"finish line", [](const Entity& e) { return e.GetComponent<FinishLine>() != nullptr; }},
        {"jetpack", [](const Entity& e) { return e.Name() == "JetpackPickup"; }},
    };
    // Runs parallel to `pieces`: index i counts the levels that hold piece i.
    std::vector<int> levels(pieces.size(), 0);
    for (int n = 1; n <= 188; ++n) {
        auto tpl = Template::Load("Levels/Level" + std::to_string(n));
        ASSERT_TRUE(tpl && tpl->Root());
        // Fresh flags for each level, so three jump pads in one level still add just 1 to the
        // count.
        std::vector<bool> found(pieces.size(), false);
        std::function<void(const Entity&)> walk = [&](const Entity& e) {
            // An entity is tried against every piece, unlike in Read, so one that both patrols and
            // breathes fire counts for both.
            for (std::size_t i = 0; i < pieces.size(); ++i) found[i] = found[i] || pieces[i].second(e);
            for (const auto& c : e.Children()) walk(*c);
        };
        walk(*tpl->Root());
        for (std::size_t i = 0; i < pieces.size(); ++i) levels[i] += found[i];
    }
    // Checked after all levels are counted, and without stopping, so each piece that falls short
    // is named.
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_GE(levels[i], kLevelsEach) << pieces[i].first;
}

}  // namespace
}  // namespace game
