// The promotion manager against a loopback catalogue server: both selections, the rotation, the installed
// and own-app rules, re-runs, resets and the failure paths.
#include "PromoFixture.h"

#include "game/core/Prefs.h"

using promotest::PromoFixture;
using promotest::Slot;

namespace {

const std::vector<Slot> kRotation = {
    {"3b", "com.lumenoak.three_b", "3b.png"}, {"3a", "com.lumenoak.three_a", "3a.png"},
    {"2a", "com.lumenoak.two_a", "2a.png"},   {"1c", "com.lumenoak.one_c", "1c.png"},
    {"1b", "com.lumenoak.one_b", "1b.png"},   {"1a", "com.lumenoak.one_a", "1a.png"},
};

TEST_F(PromoFixture, RotationPicksTheSecondSlotThenAdvancesWithItsFlag) {
    serve(kRotation);
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.isAd1 = true; });
    ASSERT_TRUE(both_ready(m)) << ::testing::PrintToString(m.debug_texts());
    EXPECT_EQ(apps_of(m.Main_BannerURLs),
              (std::vector<std::string>{"com.lumenoak.one_b", "com.lumenoak.two_a", "com.lumenoak.three_b"}));
    ASSERT_EQ(m.Main_BannerTextures.size(), 3u);
    for (const auto& t : m.Main_BannerTextures) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 8);
    }
    m.ResetMainBanners();
    ASSERT_TRUE(run_until([&] { return m.Main_IASReady(); }));
    EXPECT_EQ(apps_of(m.Main_BannerURLs)[0], "com.lumenoak.one_c");
    m.ResetMainBanners();
    ASSERT_TRUE(run_until([&] { return m.Main_IASReady(); }));
    EXPECT_EQ(apps_of(m.Main_BannerURLs)[0], "com.lumenoak.one_a");
    EXPECT_EQ(game::Prefs::get_int("IAS_ADSlot_0"), 0);
    // Screen 3 has no flag: it reads the same stored 0 each time and shows slot b.
    EXPECT_EQ(apps_of(m.Main_BannerURLs)[2], "com.lumenoak.three_b");
    EXPECT_FALSE(game::Prefs::has_key("IAS_ADSlot_2"));
}
}
