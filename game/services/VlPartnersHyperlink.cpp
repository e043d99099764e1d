#include "game/services/VlPartnersHyperlink.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/platform/SystemBrowser.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(VlPartnersHyperlink);
STILLCUT_REGISTER_COMPONENT(FixDepthForAndroid);

void VlPartnersHyperlink::Fields(FieldVisitor& v) { v("PartnersUrl", PartnersUrl); }

void VlPartnersHyperlink::OnPointerClick(const PointerEventData&) { SystemBrowser::Open(PartnersUrl); }

void FixDepthForAndroid::Awake() {
    if (Camera* cam = GetEntity()->GetComponent<Camera>()) cam->depthTextureMode |= Camera::DepthTexture::Depth;
}

}  // namespace game
