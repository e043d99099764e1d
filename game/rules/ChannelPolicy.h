#pragma once
// Which store channel does what, in one table. The store channel the build is published in
// decides some buttons, the timing of interstitials and the banner's handling; every place that
// depends on the channel asks here rather than comparing names itself.

#include <span>
#include <string_view>

namespace game {

struct ChannelPolicy {
    const char* name;
    // The vivo game centre: the feedback button, the game-centre button and the reward for
    // opening the game from the centre.
    bool gameCentre;
    // The customer-service and more-games buttons on the home panel.
    bool customerService;
    // The win and lose interstitials ("level_win", "level_fail") come when the screen opens,
    // not on the plain claim or the restart.
    bool interstitialOnScreenOpen;
    // The banner is opened once per run and left alone by native views and the exit panel.
    bool bannerStays;
    // The studio logo on the loading screen.
    bool showsLogo;
    // The video claim of the win screen hides the advert pair (`doubleCoinButton_AD` and
    // `noThanksButton`) instead of `doubleCoinButton` and the choose toggle.
    bool videoClaimHidesAdPair;

    // The policy of `channel`; a name not in the table gets the default row (no channel-only
    // button, interstitials on claim and restart, the banner follows native views, the logo).
    static const ChannelPolicy& Of(std::string_view channel);
    // Every row of the table, the default one last.
    static std::span<const ChannelPolicy> Table();
};

}  // namespace game
