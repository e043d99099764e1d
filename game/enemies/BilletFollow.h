#pragma once
// The cuttable body of a billet enemy: it copies the pose of a transform of its enemy every
// frame, and when the blade cuts it apart (the slicer switches it off, or it is destroyed) its
// enemy dies, once.

#include "engine/core/Component.h"

namespace game {

class GameState;

class BilletFollow : public engine::Component {
    STILLCUT_COMPONENT(BilletFollow)
public:
    engine::Ref<engine::Entity> billetTransformToFollow;
    engine::Ref<GameState> gm;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Follow();
    // The enemy's death, told once whichever way the body ended.
    void BodyEnded();
    bool ended_ = false;
};

}  // namespace game
