#include "game/services/VivoCenterController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "game/ui/UIManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(VivoCenterController);

void VivoCenterController::Fields(FieldVisitor& v) { v("um", um); }

bool VivoCenterController::IsOpenFromVivoCenter() {
    ChannelSdk* sdk = Services::Channel();
    return sdk && sdk->CallActivity("IsOpenFromVivoCenter") == "1";
}

void VivoCenterController::OpenVivoGameCenter() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->CallActivity("OpenVivoGameCenter");
}

}  // namespace game
