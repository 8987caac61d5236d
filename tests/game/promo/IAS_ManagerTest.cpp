// The promotion manager against a loopback catalogue server: both selections, the rotation, the installed
// and own-app rules, re-runs, resets and the failure paths.
#include "PromoFixture.h"

#include "game/core/Prefs.h"

using promotest::PromoFixture;
using promotest::Slot;

namespace {

// The catalogue runs from the highest screen down and from the last letter to the first. The
// manager reverses it into 1a, 1b, 1c, 2a, 3a, 3b, so the screens have three, one and two slots.
const std::vector<Slot> kRotation = {
    {"3b", "com.lumenoak.three_b", "3b.png"}, {"3a", "com.lumenoak.three_a", "3a.png"},
    {"2a", "com.lumenoak.two_a", "2a.png"},   {"1c", "com.lumenoak.one_c", "1c.png"},
    {"1b", "com.lumenoak.one_b", "1b.png"},   {"1a", "com.lumenoak.one_a", "1a.png"},
};

// The stored position starts at 0 and the slot shown is the one after it, wrapping at the end.
// Screen 1 thus goes from 0 to 1 (b), then 2 (c), then back to 0 (a). Screen 2 has a single slot,
// so it wraps straight to a.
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
    // The keys count screens from 0, so this is screen 1, whose position has wrapped after three
    // selections.
    EXPECT_EQ(game::Prefs::get_int("IAS_ADSlot_0"), 0);
    // Screen 3 has no flag: it reads the same stored 0 each time and shows slot b.
    EXPECT_EQ(apps_of(m.Main_BannerURLs)[2], "com.lumenoak.three_b");
    EXPECT_FALSE(game::Prefs::has_key("IAS_ADSlot_2"));
}
} // namespace

namespace {

TEST_F(PromoFixture, AScreenWhoseAppsAreAllInstalledIsOfferedThemInAReRun) {
    serve({{"2b", "com.lumenoak.b2", "b2.png"},
           {"2a", "com.lumenoak.a2", "a2.png"},
           {"1b", "com.lumenoak.b1", "b1.png"},
           {"1a", "com.qirra.a1", "a1.png"}});
    // Both apps of screen 2 are installed, which leaves it empty in the first pass, while screen 1
    // still has b1. One empty screen is enough to start the re-run.
    install("com.lumenoak.b2");
    install("com.lumenoak.a2");
    install("com.qirra.a1");
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(logs.contains("All games in slot installed (Main) Screen ID: 2"));
    EXPECT_TRUE(has_text(m, "Fetching main banners..(This is a re-run to include apps already installed)"));
    // Screen 1 still leaves its installed app out; screen 2 offers its two installed apps (second one first).
    EXPECT_EQ(apps_of(m.Main_BannerURLs), (std::vector<std::string>{"com.lumenoak.b1", "com.lumenoak.b2"}));
    // The order is not that of the installs above, where b2 came before a2.
    EXPECT_EQ(m.InstalledApps(),
              (std::vector<std::string>{"com.lumenoak.a2", "com.lumenoak.b2", "com.qirra.a1"}));
}

TEST_F(PromoFixture, TheGameItselfIsNeverAMainBanner) {
    serve({{"2a", "com.Lumenoak.Pellucid", "own.png"},
           {"1b", "com.lumenoak.b1", "b1.png"},
           {"1a", "com.Lumenoak.Pellucid", "own.png"}});
    // The back-screen can offer two different apps here, the game itself and b1, so a limit of 2
    // lets that selection complete.
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.Backscreen_AdLimit = 2; });
    // Screen 2 holds only the game itself: empty in the re-run too, so the main fetch ends without result.
    ASSERT_TRUE(run_until([&] { return m.Backscreen_IASReady(); }));
    // The message appears once in the first pass and once in the re-run. Waiting for the second
    // one matters: before it, a main selection that is not ready could just be still running.
    ASSERT_TRUE(
        run_until([&] { return logs.count("All games in slot installed (Main) Screen ID: 2") == 2; }));
    frames(0.2f);
    EXPECT_FALSE(m.Main_IASReady());
    // The back-screen has no own-app rule.
    EXPECT_EQ(apps_of(m.Backscreen_BannerURLs).size(), 2u);
}

TEST_F(PromoFixture, BackscreenKeepsOthersFirstThenAddsInstalledAppsOnce) {
    serve({{"2b", "com.lumenoak.one", "one.png"},
           {"2a", "com.lumenoak.two", "two.png"},
           {"1c", "com.lumenoak.one", "one.png"}, // the same app twice is chosen once
           {"1b", "com.qirra.three", "three.png"},
           {"1a", "com.qirra.four", "four.png"}});
    install("com.qirra.three");
    install("com.qirra.four");
    game::IAS_Manager& m = make_manager();
    // The first pass finds only one and two, since three and four are installed. Two is less than
    // the three wanted, so the re-run adds the installed apps and ends with four.
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(has_text(m, "Less than 3 games in slot installed (Backscreen)"));
    EXPECT_TRUE(
        has_text(m, "Fetching backscreen banners..(This is a re-run to include apps already installed)"));
    std::vector<std::string> apps = apps_of(m.Backscreen_BannerURLs);
    // The addresses are sorted because this check is about which apps are chosen, not their order.
    std::sort(apps.begin(), apps.end());
    EXPECT_EQ(apps, (std::vector<std::string>{"com.lumenoak.one", "com.lumenoak.two", "com.qirra.four",
                                              "com.qirra.three"}));
    EXPECT_EQ(m.Backscreen_BannerTextures.size(), 3u); // the fourth keeps its address but gets no picture
    EXPECT_TRUE(logs.contains("test>>>>>>3"));
    EXPECT_GE(logs.count("2"), 2); // each entry's screen, as a bare number
}

TEST_F(PromoFixture, OnlyTheIncludedScreensLoadTheirImages) {
    serve(kRotation);
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.includedScreenIDs = {2}; });
    ASSERT_TRUE(both_ready(m));
    ASSERT_EQ(m.Main_BannerTextures.size(), 3u);
    // A screen that is not included keeps its place with a texture of zero width, so the positions
    // still match the screens.
    EXPECT_EQ(m.Main_BannerTextures[0]->width, 0);
    EXPECT_EQ(m.Main_BannerTextures[1]->width, 8);
    EXPECT_EQ(m.Main_BannerTextures[2]->width, 0);
    // With the stored position at 0, 1b is the slot that screen 1 selects, yet its image is never
    // asked for.
    EXPECT_EQ(server.requests("/img/1b.png"), 0);
}

TEST_F(PromoFixture, AResetIsRefusedWhileAFetchRuns) {
    serve(kRotation);
    game::IAS_Manager& m = make_manager();
    rt.frame(0.02f); // the fetches start and wait for the catalogue
    // Both resets arrive while the catalogue is still on its way. They are dropped, not queued: a
    // queued one would show up below as a second "Fetching main banners.." text.
    m.ResetMainBanners();
    m.ResetBackscreenBanners();
    ASSERT_TRUE(both_ready(m));
    EXPECT_EQ(server.requests("/ad/1.json"), 2); // one per selection, no more
    // std::count compares whole strings, so the longer text of a re-run would not be counted.
    EXPECT_EQ(std::count(m.debug_texts().begin(), m.debug_texts().end(), "Fetching main banners.."), 1);
}

TEST_F(PromoFixture, WithoutACatalogueNothingEverBecomesReady) {
    // Three ways to have no catalogue: a port where no server is expected to answer, an empty
    // address, and an address that is not a web one.
    for (const std::string& url :
         {std::string("http://127.0.0.1:1/ad/1.json"), std::string(), std::string("file:///etc/passwd")}) {
        game::IAS_Manager& m =
            make_manager([&](game::IAS_Manager& m) { m.IAS_AdURL = m.IAS_AdURL_Backscreen = url; });
        // The time lets the failed fetches come to an end, so that the resets below are not merely
        // refused because a fetch is still running.
        frames(2.0f);
        m.ResetMainBanners();
        m.ResetBackscreenBanners();
        frames(1.0f);
        EXPECT_FALSE(m.Main_IASReady()) << url;
        EXPECT_FALSE(m.Backscreen_IASReady()) << url;
        EXPECT_TRUE(m.Main_BannerURLs.empty()) << url;
        // Each round removes its manager and runs a frame, so the next one starts on its own.
        rt.scene().destroy(m.game_object());
        rt.frame(0.02f);
    }
}

TEST_F(PromoFixture, MalformedCataloguesEndTheFetchWithoutResult) {
    const std::string img = server.url("/img/a.png");
    // The entries fail at different depths: the text is not JSON, the outer value or "slots" has
    // the wrong type, a field has the wrong type or is absent, or the slot id has no usable screen
    // number. Screens count from 1, so "0a" is refused as well.
    const std::vector<std::string> bad = {
        "this is not json",
        "[1,2,3]",
        R"({"slots":{"slotid":"1a"}})",
        R"({"slots":[{"slotid":"1a","adurl":5,"imgurl":"x"}]})",
        R"({"slots":[{"slotid":"1a","adurl":"a=b"}]})",
        R"({"slots":[{"slotid":"xa","adurl":"a=b","imgurl":"x"}]})",
        R"({"slots":[{"slotid":"a","adurl":"a=b","imgurl":"x"}]})",
        R"({"slots":[{"slotid":"0a","adurl":"a=b","imgurl":"x"}]})",
        // Served in the wrong order: after the reversal the screens run 2, 1.
        R"({"slots":[{"slotid":"1a","adurl":"a=b","imgurl":"x"},{"slotid":"2a","adurl":"a=c","imgurl":"x"}]})",
        // A gap: screens 1 and 3.
        R"({"slots":[{"slotid":"3a","adurl":"a=b","imgurl":"x"},{"slotid":"1a","adurl":"a=c","imgurl":"x"}]})",
    };
    for (const std::string& text : bad) {
        server.set_catalogue(text);
        // The server's count runs on over all rounds, so each round measures from its own start.
        // The two new requests are one for each selection.
        const int asked = server.requests("/ad/1.json");
        game::IAS_Manager& m = make_manager();
        // Both catalogues arrive and are read, then a few frames more.
        ASSERT_TRUE(run_until([&] { return server.requests("/ad/1.json") == asked + 2; }));
        frames(0.2f);
        EXPECT_FALSE(m.Main_IASReady()) << text;
        // No partial result is left behind, even where some of the entries were well formed.
        EXPECT_TRUE(m.Main_BannerURLs.empty()) << text;
        rt.scene().destroy(m.game_object());
        rt.frame(0.02f);
    }
}

TEST_F(PromoFixture, ABackscreenAddressWithoutAnAppIdEndsThatFetch) {
    // The first address has no id, while the second would be enough for the limit of 1. The fetch
    // still ends without result, so an address like this is not simply skipped.
    server.set_catalogue(R"({"slots":[{"slotid":"1b","adurl":"https://store.test/no-id","imgurl":"x"},)"
                         R"({"slotid":"1a","adurl":"https://store.test/?id=a","imgurl":"x"}]})");
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.Backscreen_AdLimit = 1; });
    // The image address "x" cannot be fetched either, which does not keep the main selection from
    // becoming ready.
    ASSERT_TRUE(run_until([&] { return m.Main_IASReady(); })); // the main selection does not care
    frames(0.2f);
    EXPECT_FALSE(m.Backscreen_IASReady());
}

TEST_F(PromoFixture, QueriesLogAndAnswerByPosition) {
    serve(kRotation);
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    // The checks below read log lines by position, so the log has to start empty.
    logs.clear();
    // Positions count from 1, so 2 means entry 1. Both 0 and 4 are outside the three entries and
    // give null.
    EXPECT_EQ(m.GetAdTexture(2, false), m.Main_BannerTextures[1]);
    EXPECT_EQ(m.GetAdTexture(4, false), nullptr);
    EXPECT_EQ(m.GetAdTexture(0, true), nullptr);
    EXPECT_EQ(logs.lines()[0], "GetAdTexture requested! bannerIndex:2, isBackscreen:False");
    EXPECT_EQ(logs.lines()[1], "COUNT IS>>>>>>>>>>>>>>3");
    EXPECT_EQ(logs.lines()[4], "GetAdTexture requested! bannerIndex:0, isBackscreen:True");
    EXPECT_EQ(m.GetAdURL(3, false), m.Main_BannerURLs[2]);
    // An address query outside the list gives an empty string, which the banner view treats as
    // nothing to open.
    EXPECT_EQ(m.GetAdURL(9, true), "");
    EXPECT_TRUE(logs.contains("BannerIndex>>>>>>>>>>>3"));
    EXPECT_TRUE(has_text(m, "GetAdURL requested! bannerIndex:9, isBackscreen:True"));
    EXPECT_TRUE(has_text(m, "GetAdURL return URL: "));
}

TEST_F(PromoFixture, TheGKeyReselectsTheMainBanners) {
    serve(kRotation);
    // The flag makes the new selection visible: without it screen 1 would read the same stored
    // position and show the same slot again.
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.isAd1 = true; });
    ASSERT_TRUE(both_ready(m));
    rt.input().queue_key_down(engine::Key::G);
    rt.frame(0.02f);
    rt.input().queue_key_up(engine::Key::G);
    // From the memory cache the re-selection is done at the end of the frame the key went down in.
    EXPECT_TRUE(m.Main_IASReady());
    // The first selection showed slot b, so the key moves the rotation one step to c, as
    // ResetMainBanners does.
    EXPECT_EQ(apps_of(m.Main_BannerURLs)[0], "com.lumenoak.one_c");
    EXPECT_TRUE(m.Backscreen_IASReady()); // the back-screen banners are left alone
}

TEST_F(PromoFixture, ProcessRequestSendsOnlyWebRequests) {
    serve(kRotation);
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    m.ProcessRequest(server.url("/img/ping"));
    m.ProcessRequest("file:///etc/passwd");
    // The request is only on its way when ProcessRequest returns, so frames have to run until the
    // server has seen it.
    ASSERT_TRUE(run_until([&] { return server.requests("/img/ping") == 1; }));
}

// The answer is trimmed as a whole before its last character goes; in "com.qirra.x" followed by a
// comma and a newline, the newline would otherwise be the one dropped. Empty pieces are left out,
// so ",,," gives no ids. A piece holding a blank is kept and becomes empty only when trimmed.
TEST(InstalledAnswers, AreTrimmedSplitAndLoseTheirLastCharacter) {
    struct Case {
        std::string answer;
        std::vector<std::string> ids;
        bool logs_empty;
    };
    const std::vector<Case> cases = {
        {"com.lumenoak.a, com.lumenoak.b,", {"com.lumenoak.a", "com.lumenoak.b"}, false},
        {"  com.qirra.x,\n", {"com.qirra.x"}, false},
        {"com.qirra.x", {"com.qirra.", /* the last character always goes */}, false},
        {",,,", {}, true},
        {"a, ,b,", {"a", "", "b"}, false}, // blanks between separators make an empty id
    };
    for (const Case& c : cases) {
        // Each case captures its own log, so a message from an earlier case cannot satisfy the
        // check.
        engine::LogCapture logs;
        std::vector<std::string> ids;
        game::IAS_Manager::append_installed(c.answer, ids);
        EXPECT_EQ(ids, c.ids) << c.answer;
        EXPECT_EQ(logs.contains("Installed package array length was 0"), c.logs_empty) << c.answer;
    }
}

TEST_F(PromoFixture, AnEmptyInstalledIdCountsEveryAppAsInstalled) {
    serve(kRotation);
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.Backscreen_AdLimit = 1; });
    m.InstalledApps({""});
    rt.frame(0.02f); // the first frame refreshes the list from this machine: put the empty id back
    m.InstalledApps({""});
    // The selections still become ready, because the re-run offers installed apps too.
    ASSERT_TRUE(both_ready(m));
    // The count is 1 because only the first pass finds screen 1 empty. When a screen holds just
    // the game itself, the re-run finds it empty as well and the message comes twice.
    EXPECT_EQ(logs.count("All games in slot installed (Main) Screen ID: 1"), 1);
}

} // namespace

namespace {

TEST_F(PromoFixture, TheBridgeMakesItsCarrierOnceAndStaysSilent) {
    install("com.lumenoak.found");
    logs.clear();
    // Each id is followed by a comma, the last one too. This is the form append_installed expects
    // when it drops the last character.
    EXPECT_EQ(game::JarLoader::GetPackageList("com.lumenoak."), "com.lumenoak.found,");
    EXPECT_TRUE(game::JarLoader::ScriptReady);
    engine::GameObject* carrier = rt.find("JarLoaderObj");
    ASSERT_NE(carrier, nullptr);
    // A second bridge component is a duplicate: its whole object goes.
    engine::GameObject& other = rt.scene().create("AnotherLoader");
    other.add_component<game::JarLoader>();
    // The duplicate is still in the scene when it is added, and after this frame it must be gone.
    rt.frame(0.02f);
    EXPECT_EQ(rt.find("AnotherLoader"), nullptr);
    EXPECT_NE(rt.find("JarLoaderObj"), nullptr);
    EXPECT_GT(game::JarLoader::GetDensity(), 0);
    EXPECT_TRUE(logs.lines().empty()); // LoggingEnabled is never set
}

} // namespace
