// The banner view: hidden until ready, the manager's image once ready, the next one within two frames of
// a re-selection, and a press that logs and opens the store page.
#include "PromoFixture.h"

#include "game/promo/IAS_Handler.h"
#include "game/promo/PromoStrip.h"

#include "engine/ui/Ui.h"

using promotest::PromoFixture;
using promotest::Slot;

namespace {

// Screen 1 has two slots, so a new selection can change its picture. Screen 2 has one and stays
// the same.
const std::vector<Slot> kTwoSlots = {
    {"2a", "com.lumenoak.c", "c.png"}, {"1b", "com.lumenoak.b", "b.png"}, {"1a", "com.lumenoak.a", "a.png"}};

// This fixture installs its own app services for each test, so opened_urls starts empty and holds
// only what that test's presses opened.
struct ViewFixture : PromoFixture {
    std::shared_ptr<engine::AppServices> services = std::make_shared<engine::AppServices>(true);
    std::shared_ptr<engine::AppServices> previous;
    void SetUp() override {
        PromoFixture::SetUp();
        previous = engine::set_app_services(services);
    }
    // The teardown runs in the reverse order of the setup: the shared services are restored before
    // the base fixture is taken down.
    void TearDown() override {
        engine::set_app_services(previous);
        PromoFixture::TearDown();
    }
    // The Image is added along with the handler because the handler draws into it and image()
    // below relies on it. The banner number counts from 1, so view 1 shows entry 0 of the
    // manager's lists.
    game::IAS_Handler& view(const std::string& name, int banner, bool backscreen) {
        engine::GameObject& g = rt.scene().create(name);
        g.add_component<engine::UiRect>(0, 0, 100, 50);
        g.add_component<engine::Image>();
        auto& v = g.add_component<game::IAS_Handler>();
        v.bannerID = banner;
        v.backscreen_ad = backscreen;
        return v;
    }
    // The component is dereferenced unchecked, so the view's object must have an Image, as those
    // made by view() do.
    static engine::Image& image(game::IAS_Handler& v) {
        return *v.game_object().get_component<engine::Image>();
    }
};

TEST_F(ViewFixture, HiddenUntilReadyThenShowsItsBanner) {
    serve(kTwoSlots);
    // The views are created before any manager exists, so they must cope with having nobody to
    // ask. Banner 9 has no entry, as the catalogue fills only two screens.
    game::IAS_Handler& main1 = view("MainBanner1", 1, false);
    game::IAS_Handler& back2 = view("BackscreenBanner2", 2, true);
    game::IAS_Handler& missing = view("MainBanner9", 9, false);
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) {
        m.isAd1 = true;
        m.Backscreen_AdLimit = 2;
    });
    // A hidden view is transparent rather than switched off, and it still takes and logs a press.
    EXPECT_EQ(image(main1).color.a, 0.0f);
    main1.FncBtnPress(); // before the selection is ready a press opens nothing
    EXPECT_TRUE(services->opened_urls().empty());
    EXPECT_TRUE(logs.contains("MainBanner1: I am clicked."));
    ASSERT_TRUE(both_ready(m));
    rt.frame(0.02f);
    rt.frame(0.02f);
    EXPECT_EQ(image(main1).color.a, 1.0f);
    EXPECT_EQ(image(main1).texture, m.Main_BannerTextures[0]);
    EXPECT_EQ(image(back2).texture, m.Backscreen_BannerTextures[1]);
    EXPECT_EQ(image(missing).color.a, 0.0f);
    EXPECT_EQ(image(missing).texture, nullptr);

    main1.FncBtnPress();
    ASSERT_EQ(services->opened_urls().size(), 1u);
    EXPECT_EQ(services->opened_urls()[0], m.Main_BannerURLs[0]);
    missing.FncBtnPress(); // no entry: an empty address opens nothing
    EXPECT_EQ(services->opened_urls().size(), 1u);
}

TEST_F(ViewFixture, PicksUpEachReselectionWithinTwoFrames) {
    serve(kTwoSlots);
    game::IAS_Handler& main1 = view("MainBanner1", 1, false);
    game::IAS_Handler& back1 = view("BackscreenBanner1", 1, true);
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) {
        m.isAd1 = true;
        m.Backscreen_AdLimit = 2;
    });
    ASSERT_TRUE(both_ready(m));
    frames(0.1f);
    const auto first = image(main1).texture;
    const auto back = image(back1).texture;
    // Without this check a first picture that never arrived would let the later comparison pass
    // for the wrong reason.
    ASSERT_NE(first, nullptr);
    m.ResetMainBanners(); // completes at the end of the next frame, from the memory cache
    rt.frame(0.02f);
    ASSERT_TRUE(m.Main_IASReady());
    // Clearing here limits the count below to the two frames that follow the new selection.
    logs.clear();
    rt.frame(0.02f);
    rt.frame(0.02f);
    EXPECT_NE(image(main1).texture, first); // screen 1's other slot
    EXPECT_EQ(image(main1).texture, m.Main_BannerTextures[0]);
    EXPECT_EQ(image(back1).texture, back); // the back-screen view is not refreshed by a main re-selection
    // These lines can only come from main1, since back1's queries would say isBackscreen:True.
    EXPECT_GE(logs.count("GetAdTexture requested! bannerIndex:1, isBackscreen:False"), 2);
}

TEST_F(ViewFixture, TheBannersButtonOpensTheStorePage) {
    serve(kTwoSlots);
    engine::GameObject& g = rt.scene().create("PauseBanner");
    g.add_component<engine::UiRect>(10, 10, 200, 100);
    g.add_component<engine::Image>();
    auto& v = g.add_component<game::IAS_Handler>();
    engine::Ref<game::IAS_Handler> ref(&v);
    // The listener holds its own copy of the handle because the button keeps the listener after
    // this function's locals are gone.
    g.add_component<engine::Button>().add_listener([ref] { ref->FncBtnPress(); });
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.Backscreen_AdLimit = 2; });
    ASSERT_TRUE(both_ready(m));
    rt.frame(0.02f);
    // The point lies inside the banner's rectangle, so the press travels through the UI's hit test
    // and the button instead of calling the handler directly.
    ASSERT_NE(engine::ui::tap({50, 50}), nullptr);
    ASSERT_EQ(services->opened_urls().size(), 1u);
    // rfind with position 0 is a test for the beginning of the text. The app id is left open,
    // because the test does not care which slot was selected.
    EXPECT_EQ(services->opened_urls()[0].rfind("https://store.test/store/apps/details?id=com.lumenoak.", 0),
              0u);
}

TEST_F(ViewFixture, StoreAddressesOtherThanWebPagesAreNeverOpened) {
    // The address contains "x=com.a", so the selection finds an app id and completes. The refusal
    // therefore comes at the press and not earlier.
    server.set_catalogue(R"({"slots":[{"slotid":"1a","adurl":"file:///etc/passwd?x=com.a","imgurl":")" +
                         server.url("/img/a.png") + R"("}]})");
    server.set_image("a.png", promotest::png(4, 4, 1));
    game::IAS_Handler& main1 = view("MainBanner1", 1, false);
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.Backscreen_AdLimit = 1; });
    ASSERT_TRUE(both_ready(m));
    main1.FncBtnPress();
    EXPECT_TRUE(services->opened_urls().empty());
    // An empty address also opens nothing, so the log line is what tells a refusal from a missing
    // entry.
    EXPECT_TRUE(logs.contains("open url refused"));
}

// The strip behind the banners keeps its backing and heading out of sight, and lets taps through, until a
// banner of its own shows a picture; a strip whose banners the catalogue does not fill stays hidden.
TEST_F(ViewFixture, TheStripShowsOnlyOnceOneOfItsBannersShows) {
    struct Case {
        int banner;
        bool shows;
    };
    // Both strips live in one scene with one manager, so each has to follow its own banner and not
    // the manager's readiness.
    const Case cases[] = {{1, true}, {9, false}};
    serve(kTwoSlots);
    std::vector<game::PromoStrip*> strips;
    for (const Case& c : cases) {
        engine::GameObject& g = rt.scene().create("PromoStrip" + std::to_string(c.banner));
        g.add_component<engine::UiRect>(0, 0, 300, 300);
        // The alpha of 0.9 is unusual on purpose for the check: the strip must bring back the
        // value it was given, not a plain 1.
        g.add_component<engine::Image>(engine::Color(0.1f, 0.1f, 0.1f, 0.9f));
        auto& strip = g.add_component<game::PromoStrip>();
        strip.heading = &rt.scene().create("PromoStripTitle", g);
        strip.banners.push_back(&view("MainBanner" + std::to_string(c.banner), c.banner, false));
        strips.push_back(&strip);
    }
    // This frame runs without a manager, and the strips must already have hidden themselves by its
    // end.
    rt.frame(0.02f);
    for (game::PromoStrip* strip : strips) {
        const auto& backing = *strip->game_object().get_component<engine::Image>();
        EXPECT_EQ(backing.color.a, 0.0f);
        // The tap setting is checked apart from the alpha, because a transparent backing that
        // still took taps would block what lies behind it.
        EXPECT_FALSE(backing.raycast_target);
        EXPECT_FALSE(strip->heading->active_self());
    }
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) {
        m.isAd1 = true;
        m.Backscreen_AdLimit = 2;
    });
    ASSERT_TRUE(both_ready(m));
    rt.frame(0.02f);
    rt.frame(0.02f);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        SCOPED_TRACE(cases[i].banner);
        const bool shows = cases[i].shows;
        const auto& backing = *strips[i]->game_object().get_component<engine::Image>();
        EXPECT_EQ(strips[i]->showing(), shows);
        EXPECT_EQ(strips[i]->heading->active_self(), shows);
        EXPECT_EQ(backing.raycast_target, shows);
        EXPECT_FLOAT_EQ(backing.color.a, shows ? 0.9f : 0.0f);
        // Only the alpha may change while the strip hides and shows, so the colour has to survive.
        EXPECT_FLOAT_EQ(backing.color.r, 0.1f);
    }
}

} // namespace
