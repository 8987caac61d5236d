// The city's HUD at 1280 x 720: what can be on screen at the same time does not overlap.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

TEST(CityHudLayout, PanelsThatCanShowTogetherDoNotOverlap) {
    Runtime rt{1};
    rt.set_store(std::make_shared<MemoryStore>());
    scenes::register_all(rt);
    rt.load_scene(1);
    rt.frame(1.0f / 60.0f);
    // Groups of panels that never show together count as one; everything else may share the screen.
    const std::vector<std::vector<std::string>> groups = {
        {"CashShow"},
        {"HomeActive"},
        {"ClickExitButton"},
        {"PauseActive"},
        {"FuelGauge"},
        {"miniMap"},
        {"Mission2DArrowPanel"},
        {"Speedometer"},
        {"WaterSpray_ON"},
        {"PoliceLight"},
        {"ResetCar"},
        {"CallUI_Object", "time_Panel", "MissionComplete_panel"},
        {"UI_call_Panel"},
        {"time_Panel2"},
        {"MissionComplete_panel2"},
    };
    struct Box {
        float x, y, w, h;
    };
    struct Named {
        std::string name;
        Box rect;
        std::size_t group;
    };
    std::vector<Named> rects;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const std::string& name : groups[g]) {
            GameObject* obj = rt.find_any(name);
            ASSERT_NE(obj, nullptr) << name;
            const UiRect* r = obj->get_component<UiRect>();
            ASSERT_NE(r, nullptr) << name;
            EXPECT_GE(r->x, 0.0f) << name;
            EXPECT_GE(r->y, 0.0f) << name;
            EXPECT_LE(r->x + r->w, UiRect::kReferenceWidth) << name;
            EXPECT_LE(r->y + r->h, UiRect::kReferenceHeight) << name;
            rects.push_back({name, {r->x, r->y, r->w, r->h}, g});
        }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            if (rects[i].group == rects[j].group) continue;
            const Box &a = rects[i].rect, &b = rects[j].rect;
            const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
            EXPECT_FALSE(overlap) << rects[i].name << " and " << rects[j].name;
        }
}

} // namespace
