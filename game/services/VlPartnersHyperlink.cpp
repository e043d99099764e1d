/*
 * Opens a partner page in the system browser on a click and, as a separate small component,
 * switches on a camera's depth texture.
 */
#include "game/services/VlPartnersHyperlink.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Services.h"
#include "engine/platform/SystemBrowser.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(VlPartnersHyperlink);
STILLCUT_REGISTER_COMPONENT(FixDepthForAndroid);

void VlPartnersHyperlink::Fields(FieldVisitor& v) { v("PartnersUrl", PartnersUrl); }

void VlPartnersHyperlink::OnPointerClick(const PointerEventData&) {
    // Without an address of its own the link opens the build settings' page.
    std::string url = PartnersUrl;
    // The build settings may be absent, or may yield an empty page; either way url stays empty and
    // the click ends in the warning below.
    if (url.empty())
        if (const BuildSettings* build = Services::Build()) url = build->Page("advertisingPartners");
    if (url.empty()) {
        Log::Warning("no advertising-partners page to open");
        return;
    }
    SystemBrowser::Open(url);
}

void FixDepthForAndroid::Awake() {
    // On an entity without a camera this does nothing.
    if (Camera* cam = GetEntity()->GetComponent<Camera>()) cam->depthTextureMode |= Camera::DepthTexture::Depth;
}

}  // namespace game
