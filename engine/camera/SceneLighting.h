#pragma once
// How a scene is lit and what lies behind it: the key light (travelling along this entity's
// forward axis), hemisphere ambient, a rim light on silhouettes, distance fog, the sky gradient
// and shadows. The scene renderer uses the first active one it meets (none: plain defaults).
// Several can wait in a scene, inactive, and the game switches between them.

#include "engine/core/Component.h"

namespace engine {

class SceneLighting : public Component {
    STILLCUT_COMPONENT(SceneLighting)
public:
    Color lightColor{0.85f, 0.85f, 0.85f, 1};
    float lightIntensity = 1;
    Color skyAmbient{0.45f, 0.5f, 0.6f, 1};     // what faces turned up receive
    Color groundAmbient{0.3f, 0.28f, 0.25f, 1};  // what faces turned down receive
    Color rimColor{1, 1, 1, 1};
    float rimStrength = 0.25f;
    float rimPower = 3;
    Color skyZenith{0.35f, 0.6f, 0.9f, 1};
    Color skyHorizon{0.8f, 0.9f, 1, 1};
    Color skyNadir{0.3f, 0.4f, 0.5f, 1};
    bool fog = true;  // fades to skyHorizon between fogStart and fogEnd from the eye
    float fogStart = 30;
    float fogEnd = 70;
    bool shadows = true;
    float shadowStrength = 0.6f;
    float shadowDistance = 22;  // half-size of the shadowed square around what the camera sees
    int shadowMapSize = 2048;

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
