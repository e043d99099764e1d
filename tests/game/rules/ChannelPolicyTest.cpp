/*
 * Checks the channel policy table by lookup and by walking it. Expected flags are compared one by
 * one with the row ChannelPolicy::Of returns, for the listed channels and for names that match
 * none. The table itself is then read to show that its names are unique and that each leads back
 * to its own row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/rules/ChannelPolicy.h"

using game::ChannelPolicy;

namespace {
struct Row {
    const char* channel;
    bool gameCentre, customerService, interstitialOnOpen, bannerStays, logo, adPair;
};
// The trace names the channel, as every caller fails on these same lines.
void ExpectRow(const Row& r) {
    SCOPED_TRACE(std::string("channel \"") + r.channel + "\"");
    const ChannelPolicy& p = ChannelPolicy::Of(r.channel);
    EXPECT_EQ(p.gameCentre, r.gameCentre);
    EXPECT_EQ(p.customerService, r.customerService);
    EXPECT_EQ(p.interstitialOnScreenOpen, r.interstitialOnOpen);
    EXPECT_EQ(p.bannerStays, r.bannerStays);
    EXPECT_EQ(p.showsLogo, r.logo);
    EXPECT_EQ(p.videoClaimHidesAdPair, r.adPair);
}
}  // namespace

TEST(ChannelPolicy, EveryChannelDoesWhatItsBuildNeeds) {
    // The flags are matched by position and are all bool, so a swapped pair would still compile:
    // huawei's single true is the fourth, bannerStays.
    const Row rows[] = {
        // channel     centre service  on open banner  logo   ad pair
        {"vivo", true, false, false, false, true, false},
        {"oppo", false, true, true, false, true, false},
        {"huawei", false, false, false, true, false, false},
        {"huaweisd", false, false, false, false, false, false},
        {"TapTap", false, false, false, false, true, true},
        {"ad4399", false, false, false, false, true, true},
    };
    for (const Row& r : rows) ExpectRow(r);
}

// A build with no channel, an unknown one or a name of another case gets the plain row: nothing
// channel-only shows, the logo does.
TEST(ChannelPolicy, AnyOtherNameGetsThePlainRow) {
    // Matching is exact: a capital letter or the trailing space in "huawei " is enough to miss.
    for (const char* name : {"", "Vivo", "OPPO", "taptap", "huawei ", "xiaomi"})
        ExpectRow({name, false, false, false, false, true, false});
}

TEST(ChannelPolicy, TableRowsAreFoundByTheirOwnName) {
    std::set<std::string> names;
    const auto table = ChannelPolicy::Table();
    // Without this stop an empty table would skip the loop unnoticed and make back() undefined.
    ASSERT_FALSE(table.empty());
    for (const ChannelPolicy& row : table) {
        EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
        // Compares addresses, not contents, so Of must return the table's own element.
        EXPECT_EQ(&ChannelPolicy::Of(row.name), &row) << row.name;
    }
    EXPECT_STREQ(table.back().name, "");
}
