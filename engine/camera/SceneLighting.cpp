/*
 * Registers the lighting component and lists its settings; it does no work per frame.
 */
#include "engine/camera/SceneLighting.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(SceneLighting);

// Visitors see just the members listed here, so a new setting needs its own line or it will not
// reach them.
void SceneLighting::Fields(FieldVisitor& v) {
    v("lightColor", lightColor);
    v("lightIntensity", lightIntensity);
    v("skyAmbient", skyAmbient);
    v("groundAmbient", groundAmbient);
    v("rimColor", rimColor);
    v("rimStrength", rimStrength);
    v("rimPower", rimPower);
    v("skyZenith", skyZenith);
    v("skyHorizon", skyHorizon);
    v("skyNadir", skyNadir);
    v("fog", fog);
    v("fogStart", fogStart);
    v("fogEnd", fogEnd);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("shadowDistance", shadowDistance);
    v("shadowMapSize", shadowMapSize);
}

}  // namespace engine
