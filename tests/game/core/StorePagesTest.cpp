// Store page addresses and the banner hooks the ad manager plugs in.
#include "game/core/StorePages.h"
#include "engine/platform/AppServices.h"
#include "game/core/AdBridge.h"

#include <gtest/gtest.h>

#include <string>

using game::StorePages;

namespace {

TEST(StorePages, AddressesCarryTheIdUnderKeyId) {
    const std::string host(StorePages::kStoreHost);
    EXPECT_EQ(StorePages::app_page("com.Velbrook.Aerowhim"),
              host + "/store/apps/details?id=com.Velbrook.Aerowhim");
    EXPECT_EQ(StorePages::developer_page("Velbrook"), host + "/store/apps/developer?id=Velbrook");
    // Each reserved character of the id must leave as a percent code: a raw "&" would start a
    // second query parameter and a raw "#" would cut the rest off as a fragment. The blanks become
    // "+".
    EXPECT_EQ(StorePages::app_page("a b&c=d/#?"), host + "/store/apps/details?id=a+b%26c%3Dd%2F%23%3F");
    EXPECT_EQ(StorePages::developer_page("Velbrook Games"), host + "/store/apps/developer?id=Velbrook+Games");
}

TEST(StorePages, EncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(StorePages::url_encode("AZaz09-._~"), "AZaz09-._~");
    // Encoding works byte by byte: the two UTF-8 bytes of one accented letter give two codes, with
    // upper-case hex digits.
    EXPECT_EQ(StorePages::url_encode("\xC3\xA9+% "),
              "%C3%A9%2B%25+"); // a "+" of its own stays apart from a blank
    EXPECT_EQ(StorePages::url_encode(""), "");
}

TEST(StorePages, OpeningGoesThroughTheAppServices) {
    // Setting the services hands back the ones in use, which the last line puts back, since they
    // are shared by the whole process and later tests would otherwise go on with this instance.
    auto previous = engine::set_app_services(std::make_shared<engine::AppServices>(true));
    StorePages::open_app_page("com.Velbrook.Tessaloop");
    StorePages::open_developer_page("Velbrook");
    EXPECT_EQ(engine::app_services().opened_urls(),
              (std::vector<std::string>{StorePages::app_page("com.Velbrook.Tessaloop"),
                                        StorePages::developer_page("Velbrook")}));
    engine::set_app_services(previous);
}

TEST(AdBridge, BannerCallsReachTheHooksOnlyWhenRegistered) {
    int hides = 0, shows = 0;
    game::ad_bridge::hide_banner(); // nothing registered: nothing happens
    // The hooks capture the local counters by reference, so they must be cleared before this test
    // returns.
    game::ad_bridge::set_banner_hooks([&] { ++hides; }, [&] { ++shows; });
    game::ad_bridge::hide_banner();
    game::ad_bridge::show_banner();
    game::ad_bridge::show_banner();
    game::ad_bridge::clear_banner_hooks();
    // This call comes after the clearing, so shows stays at 2.
    game::ad_bridge::show_banner();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 2);
}

} // namespace
