// A panel that freezes the game while it is shown, hiding the story missions' minimap.
#include "game/missions/SpeedPanelActive.h"
#include "StoryScene.h"

using namespace story_test;

namespace {

using SpeedPanelActiveTest = StoryScene;

TEST_F(SpeedPanelActiveTest, ShowingFreezesAndHidesTheMinimapHidingBringsBothBack) {
    begin();
    GameObject& panel = obj("FrozenPanel", nullptr, false);
    panel.add_component<game::SpeedPanelActive>();
    frames(1);
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_TRUE(minimap->active_self()); // built hidden, it changes nothing

    panel.set_active(true);
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    EXPECT_FALSE(minimap->active_self());
    const double t = rt.time().time;
    frames(30);
    EXPECT_EQ(rt.time().time, t);

    panel.set_active(false);
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_TRUE(minimap->active_self());
}

} // namespace
