#pragma once
// A text link to the publisher's advertising-partners page: a click opens it in the system
// browser (web addresses only). An empty PartnersUrl means the build settings' page.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace game {

class VlPartnersHyperlink : public engine::Component, public engine::IPointerClickHandler {
    STILLCUT_COMPONENT(VlPartnersHyperlink)
public:
    std::string PartnersUrl;

    void Fields(engine::FieldVisitor& v) override;
    void OnPointerClick(const engine::PointerEventData&) override;
};

// Asks for the depth texture of the camera on its entity (the other depth flags stay).
class FixDepthForAndroid : public engine::Component {
    STILLCUT_COMPONENT(FixDepthForAndroid)
public:
    void Awake() override;
};

}  // namespace game
