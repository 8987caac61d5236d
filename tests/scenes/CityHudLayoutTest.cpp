// The city's HUD at 1280 x 720 and 1920 x 1080: what can be on screen at the same time does not overlap,
// stays on screen and reads at a legible size.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct Box {
    float x, y, w, h;
};

// The UI is laid out on the 1280 x 720 reference screen and drawn with one uniform scale, centred.
Box on_screen(const UiRect& r, float width, float height) {
    const float scale = std::min(width / UiRect::kReferenceWidth, height / UiRect::kReferenceHeight);
    const float ox = (width - UiRect::kReferenceWidth * scale) * 0.5f;
    const float oy = (height - UiRect::kReferenceHeight * scale) * 0.5f;
    return {ox + r.x * scale, oy + r.y * scale, r.w * scale, r.h * scale};
}

struct CityHud : ::testing::Test {
    Runtime rt{1};
    void SetUp() override {
        rt.set_store(std::make_shared<MemoryStore>());
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(1.0f / 60.0f);
    }
};

// Groups of panels that never show together count as one; everything else may share the screen.
const std::vector<std::vector<std::string>> kGroups = {
    {"CashShow"},
    {"HomeActive"},
    {"ClickExitButton"},
    {"pausePanelCalled"},
    {"PauseGame"},
    {"FuelGauge"},
    {"CashPanel"},
    {"miniMap"},
    {"Mission2DArrowPanel"},
    {"HudStats"},
    {"Speedometer"},
    {"brakeWarning"},
    {"WaterSpray_ON"},
    {"PoliceLight"},
    {"ResetCar"},
    {"ResetPlayerCar", "ResetPointButton"}, // the same place, one or the other
    {"DriftMeter"},
    {"wrongWay"},
    // The countdown is over within seconds of the start, long before a job can end.
    {"CallUI_Object", "time_Panel", "MissionComplete_panel", "startTimeUI"},
    {"UI_call_Panel"},
    {"time_Panel2"},
    {"MissionComplete_panel2"},
    {"misson3_Panel"},
};

TEST_F(CityHud, PanelsThatCanShowTogetherDoNotOverlapAtEitherSize) {
    for (auto [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{1920.0f, 1080.0f}}) {
        SCOPED_TRACE(std::to_string(int(width)) + "x" + std::to_string(int(height)));
        struct Named {
            std::string name;
            Box rect;
            std::size_t group;
        };
        std::vector<Named> rects;
        for (std::size_t g = 0; g < kGroups.size(); ++g)
            for (const std::string& name : kGroups[g]) {
                GameObject* obj = rt.find_any(name);
                ASSERT_NE(obj, nullptr) << name;
                const UiRect* r = obj->get_component<UiRect>();
                ASSERT_NE(r, nullptr) << name;
                const Box b = on_screen(*r, width, height);
                EXPECT_GE(b.x, 0.0f) << name;
                EXPECT_GE(b.y, 0.0f) << name;
                EXPECT_LE(b.x + b.w, width) << name;
                EXPECT_LE(b.y + b.h, height) << name;
                rects.push_back({name, b, g});
            }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (rects[i].group == rects[j].group) continue;
                const Box &a = rects[i].rect, &b = rects[j].rect;
                const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(overlap) << rects[i].name << " and " << rects[j].name;
            }
    }
}

TEST_F(CityHud, HudTextsAreLegibleAndTheirLongestContentFits) {
    // Texts of the HUD controller with the longest thing each shows in play.
    struct Case {
        const char* name;
        const char* longest;
    };
    const Case cases[] = {{"bestTime", "Best: 59:59.99"},
                          {"driftCoins", "Drift Coins: 99999"},
                          {"penaltyText", "Penalty: 59:59.99"},
                          {"driftXText", "3X"},
                          {"driftText", "999"},
                          {"WrongWayText", "WRONG WAY"},
                          {"BrakeWarningText", "BRAKE"}};
    for (float height : {720.0f, 1080.0f}) {
        const float scale = height / UiRect::kReferenceHeight;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(height)));
            // Of several objects of one name, the one with a text.
            Text* text = nullptr;
            const UiRect* rect = nullptr;
            std::function<void(Transform&)> walk = [&](Transform& t) {
                GameObject& g = t.game_object();
                if (!text && g.name() == c.name && g.get_component<Text>()) {
                    text = g.get_component<Text>();
                    rect = g.get_component<UiRect>();
                }
                for (Transform* child : t.children())
                    walk(*child);
            };
            for (auto& obj : rt.scene().objects())
                if (!obj->transform().parent()) walk(obj->transform());
            ASSERT_NE(text, nullptr);
            ASSERT_NE(rect, nullptr);
            EXPECT_GE(text->font_size * scale, 16.0f);
            // DejaVu Sans as the desktop draws it runs under 0.55 of the size per character in these texts.
            const float wide = 0.55f * text->font_size * static_cast<float>(std::string(c.longest).size());
            EXPECT_LE(wide, rect->w - 8.0f);
            EXPECT_LE(text->font_size, rect->h);
        }
    }
}

} // namespace
