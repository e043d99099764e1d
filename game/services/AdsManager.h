#pragma once
// Ad pacing: the counters that decide when the home panel's coin offer shows.

#include "engine/core/Component.h"

namespace game {

class GameManager;

class AdsManager : public engine::Component {
    STILLCUT_COMPONENT(AdsManager)
public:
    engine::Ref<GameManager> gm;
    void Fields(engine::FieldVisitor& v) override;
};

}  // namespace game
