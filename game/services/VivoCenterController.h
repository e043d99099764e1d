#pragma once
// Talks to the host activity of the vivo channel build about the vivo game centre: was the game
// started from it, open it, and the reward it sends back (the activity's "FromPackageCallBack"
// message, delivered through the channel SDK's activity bridge).

#include <string>

#include "game/services/SingletonBehaviour.h"

namespace game {

class GameUi;

class VivoCenterController : public SingletonBehaviour<VivoCenterController> {
    STILLCUT_COMPONENT(VivoCenterController)
public:
    engine::Ref<GameUi> um;

    // Longest part of an incoming text that reaches the log.
    static constexpr size_t kLoggedLength = 120;

    void Fields(engine::FieldVisitor& v) override;
    // The first instance listens to the activity's messages.
    void InitialiseValidly() override;
    void OnDestroy() override;

    // The activity answers "1" only when the game was started from the game centre.
    bool IsOpenFromVivoCenter();
    void OpenVivoGameCenter();
    // The game centre's reward (skin 39 and sword 39), granted by the UI manager.
    void FromPackageCallBack(const std::string& str);
    // `str` as it may reach the log: control characters escaped, cut to kLoggedLength.
    static std::string Printable(const std::string& str);
};

}  // namespace game
