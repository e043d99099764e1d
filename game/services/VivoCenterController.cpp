/*
 * Connects the channel SDK's activity bridge to the game's canvas. The copy that holds the
 * singleton slot installs the message handler, which passes the reward message on to the canvas,
 * and the same copy removes the handler when it ends. Outgoing calls fetch the SDK each time and
 * do nothing, or answer false, without one.
 */
#include "game/services/VivoCenterController.h"

#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(VivoCenterController);

void VivoCenterController::Fields(FieldVisitor& v) { v("um", um); }

void VivoCenterController::InitialiseValidly() {
    ChannelSdk* sdk = Services::Channel();
    if (!sdk) return;
    // The handler can outlive this component, so it keeps a Ref and looks the object up again for
    // each message.
    Ref<VivoCenterController> self(this);
    sdk->SetActivityMessageHandler([self](const std::string& name, const std::string& argument) {
        if (name == "FromPackageCallBack")
            if (VivoCenterController* vivo = self.Get()) vivo->FromPackageCallBack(argument);
    });
}

void VivoCenterController::OnDestroy() {
    // A rejected second copy also ends here; without this test it would remove the handler the
    // surviving instance relies on.
    if (instance.Get() != this) return;
    if (ChannelSdk* sdk = Services::Channel()) sdk->SetActivityMessageHandler(nullptr);
}

bool VivoCenterController::IsOpenFromVivoCenter() {
    ChannelSdk* sdk = Services::Channel();
    return sdk && sdk->CallActivity("IsOpenFromVivoCenter") == "1";
}

void VivoCenterController::OpenVivoGameCenter() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->CallActivity("OpenVivoGameCenter");
}

std::string VivoCenterController::Printable(const std::string& str) {
    std::string out;
    size_t i = 0;
    for (; i < str.size() && out.size() < kLoggedLength; ++i) {
        const auto c = static_cast<unsigned char>(str[i]);
        // The backslash is escaped too, so a literal "\x0A" in the text cannot be mistaken for an
        // escaped line feed. An escape counts as four characters towards the limit.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < str.size()) out += "...";
    return out;
}

void VivoCenterController::FromPackageCallBack(const std::string& str) {
    Log::Error("FromPackageCallBack:" + Printable(str));
    GameUi* ui = um.Get();
    if (!ui) ui = GetWorld().FindObjectOfType<GameUi>();
    if (ui) ui->FromPackageCallBack(str);
}

}  // namespace game
