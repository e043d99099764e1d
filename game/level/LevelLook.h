#pragma once
// Dresses each level for its kind. Its children are the palettes, each a SceneLighting (light,
// ambient, rim, sky, fog, shadows) beside a LevelPalette naming the kind it is for and the
// ground's colour. Once the game manager has placed the level, the matching palette is the only
// one left active and the level's ground (entities tagged "Ground") takes its colour.

#include <string>

#include "engine/core/Component.h"

namespace game {

class LevelManager;

class LevelPalette : public engine::Component {
    STILLCUT_COMPONENT(LevelPalette)
public:
    std::string kind = "ordinary";  // "ordinary", "boss", "bonus", "mission" or "course"
    engine::Color groundColor{0.56f, 0.75f, 0.42f, 1};

    void Fields(engine::FieldVisitor& v) override;
};

class LevelLook : public engine::Component {
    STILLCUT_COMPONENT(LevelLook)
public:
    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    // The palette kind a level is dressed in: a boss level (giant or robot) first, then a bonus,
    // then a mission level; a level of waves is ordinary, and one that is neither waves nor boss
    // is a course (won at its finish line).
    static std::string KindOf(const LevelManager& level);
    // Activates the palette of `kind` (the "ordinary" one when there is none of that kind) and
    // colours the ground under `levelRoot`. Returns the palette used, or nullptr with none at all.
    LevelPalette* Apply(const std::string& kind, engine::Entity* levelRoot);

private:
    bool applied = false;
};

}  // namespace game
