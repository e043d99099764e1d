#include "game/rules/ChannelPolicy.h"

#include <iterator>

namespace game {

namespace {
// name,       game centre, customer service, interstitial on open, banner stays, logo, ad pair
constexpr ChannelPolicy kTable[] = {
    {"vivo", true, false, false, false, true, false},
    {"oppo", false, true, true, false, true, false},
    {"huawei", false, false, false, true, false, false},
    {"huaweisd", false, false, false, false, false, false},
    {"TapTap", false, false, false, false, true, true},
    {"ad4399", false, false, false, false, true, true},
    {"", false, false, false, false, true, false},  // any other channel
};
constexpr int kCount = static_cast<int>(std::size(kTable));
}  // namespace

const ChannelPolicy& ChannelPolicy::Of(std::string_view channel) {
    for (int i = 0; i + 1 < kCount; ++i)
        if (channel == kTable[i].name) return kTable[i];
    return kTable[kCount - 1];
}

std::span<const ChannelPolicy> ChannelPolicy::Table() {
    return kTable;
}

}  // namespace game
