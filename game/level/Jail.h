#pragma once
// The cage around a hostage: a marker the level templates place; no rule reads it.

#include "engine/core/Component.h"

namespace game {

class Jail : public engine::Component {
    STILLCUT_COMPONENT(Jail)
};

}  // namespace game
