// The icons under data/icons/ are the ones their code draws (run siren-icons data/icons after changing
// scenes/IconArt.cpp), every scene finds its icons, and each is drawn at least as large as it shows at 1080p,
// so it stays sharp there and at 720p.
#include "scenes/Icons.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Texture.h"
#include "engine/ui/Ui.h"
#include "scenes/IconArt.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace engine;

TEST(Icons, TheShippedPicturesAreWhatTheirCodeDraws) {
    for (const scenes::icon_art::Icon& icon : scenes::icon_art::all()) {
        SCOPED_TRACE(icon.name);
        std::shared_ptr<Texture> shipped = scenes::icons::get(icon.name);
        ASSERT_NE(shipped, nullptr) << "missing in " << scenes::icons::folder();
        ASSERT_EQ(shipped->width, icon.picture.width);
        ASSERT_EQ(shipped->height, icon.picture.height);
        // The pixels must match exactly. Comparing inside EXPECT_TRUE makes a mismatch print the
        // hint on how to redraw, not the pixel data.
        EXPECT_TRUE(shipped->rgba == icon.picture.rgba) << "stale: run siren-icons data/icons";
    }
}

TEST(Icons, AMissingIconIsOneLogLineAndNoPicture) {
    LogCapture log;
    EXPECT_EQ(scenes::icons::get("no-such-icon"), nullptr);
    // The second request must fail as quietly as the first did loudly: a count of one shows that
    // the miss is remembered and not logged again.
    EXPECT_EQ(scenes::icons::get("no-such-icon"), nullptr);
    EXPECT_EQ(log.count_containing("no-such-icon"), 1);
}

// The parameter is a scene's build index: 0 is the menu, 1 to 5 are the districts.
class SceneIcons : public ::testing::TestWithParam<int> {};

TEST_P(SceneIcons, EveryIconIsFoundAndSharpAt1080p) {
    Runtime rt{1};
    rt.set_store(std::make_shared<MemoryStore>());
    scenes::register_all(rt);
    // Capturing starts before the load, so icons that fail to read while the scene is being built
    // are counted.
    LogCapture log;
    rt.load_scene(GetParam());
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(log.count_containing("icons: cannot read"), 0);
    std::set<std::string> seen;
    for (const auto& obj : rt.scene().objects()) {
        const Image* img = obj->get_component<Image>();
        const UiRect* rect = obj->get_component<UiRect>();
        if (!img || !img->texture || !rect || img->texture->name.empty()) continue;
        seen.insert(img->texture->name);
        // Rectangles are in reference units. With a reference height of 720 the scale is 1.5, so
        // an icon shown 64 units wide needs at least 96 pixels.
        const float scale_1080 = 1080.0f / UiRect::kReferenceHeight;
        EXPECT_GE(float(img->texture->width), rect->w * scale_1080) << obj->name();
        EXPECT_GE(float(img->texture->height), rect->h * scale_1080) << obj->name();
    }
    EXPECT_TRUE(seen.count("lock")) << "the locks of the garage and the level list";
    // The menu needs only the lock; the icons below belong to the city's interface, so the
    // district scenes alone are checked for them.
    if (GetParam() == 0) return;
    for (const char* name : {"diamond", "happy", "sad", "siren", "water", "fuel", "arrow", "drift_wheel",
                             "fuel_face", "fuel_needle", "refuel_face", "refuel_needle"})
        EXPECT_TRUE(seen.count(name)) << name;
}

// The indices are listed by hand, so a further district is covered only once its index is added
// here.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneIcons, ::testing::Values(0, 1, 2, 3, 4, 5));

} // namespace
