// Every group of the UI of every scene (the menu and each district) at window shapes from 4:3 to 21:9:
// nothing leaves the screen, and no two groups that stand apart on the 1280 x 720 reference screen run into
// each other on another one, because each keeps to the edge or centre it is anchored to.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct Group {
    std::string name;
    const GameObject* obj;
    UiLayer::Band band;
};

bool overlap(const ui::Box& a, const ui::Box& b) {
    const float e = 0.01f; // touching edges do not count
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

// A group is an element with a rect of its own whose parents hold none (or only empty canvases): a HUD
// counter, a button of the driving controls, a panel. What lies inside a group moves with it.
std::vector<Group> groups_of(const Scene& scene) {
    std::vector<Group> out;
    std::function<void(const Transform&)> walk = [&](const Transform& t) {
        const GameObject& g = t.game_object();
        const UiRect* r = g.get_component<UiRect>();
        if (r && r->w > 0.0f && r->h > 0.0f) {
            out.push_back({g.name(), &g, ui::band_of(g)});
            return;
        }
        for (const Transform* c : t.children())
            walk(*c);
    };
    for (const GameObject* root : scene.roots())
        walk(root->transform());
    return out;
}

// Every element with a rect, inside groups too.
void each_element(const Scene& scene, const std::function<void(const GameObject&)>& f) {
    for (const GameObject* root : scene.roots())
        root->visit_depth_first(true, [&](const GameObject& g) {
            if (const UiRect* r = g.get_component<UiRect>(); r && r->w > 0.0f && r->h > 0.0f) f(g);
            return true;
        });
}

struct Size {
    int width, height;
};
const Size kSizes[] = {{800, 600}, {1280, 720}, {1920, 1200}, {2560, 1080}};

class UiLayout : public ::testing::TestWithParam<int> {
  protected:
    Runtime rt{1};
    void SetUp() override {
        rt.set_store(std::make_shared<MemoryStore>());
        scenes::register_all(rt);
        rt.load_scene(GetParam());
        rt.frame(1.0f / 60.0f);
    }
    void TearDown() override { ui::set_screen({}); }
};

TEST_P(UiLayout, EveryElementStaysOnScreenAtEveryShape) {
    for (Size size : kSizes) {
        const ui::Screen screen = ui::screen_for_window(size.width, size.height);
        ui::set_screen(screen);
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        each_element(rt.scene(), [&](const GameObject& g) {
            const ui::Box b = ui::screen_box(g);
            const float e = 0.5f;
            EXPECT_TRUE(b.x >= -e && b.y >= -e && b.x + b.w <= screen.width + e &&
                        b.y + b.h <= screen.height + e)
                << g.name() << " at " << b.x << ", " << b.y << " size " << b.w << " x " << b.h;
        });
    }
}

TEST_P(UiLayout, GroupsApartOnTheReferenceScreenStayApartAtEveryShape) {
    const std::vector<Group> groups = groups_of(rt.scene());
    ASSERT_FALSE(groups.empty());
    ui::set_screen({});
    std::vector<ui::Box> reference;
    for (const Group& g : groups)
        reference.push_back(ui::screen_box(*g.obj));
    for (Size size : kSizes) {
        ui::set_screen(ui::screen_for_window(size.width, size.height));
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::vector<ui::Box> boxes;
        for (const Group& g : groups)
            boxes.push_back(ui::screen_box(*g.obj));
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (std::size_t j = i + 1; j < groups.size(); ++j) {
                // Panels and dialogs cover the HUD by design; groups of one band share the screen.
                if (groups[i].band != groups[j].band) continue;
                if (overlap(reference[i], reference[j])) continue;
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << groups[i].name << " and " << groups[j].name;
            }
    }
}

// Which anchors fit a group along one side of the screen, from where it lies on the reference screen: one
// that spans the whole side stretches; one in the outer fifth keeps to that edge; one further in keeps
// to the centre or to the edge of its own half, never to the far one.
std::string misfit(float start, float size, float reference, float amin, float amax) {
    if (size >= reference - 0.5f)
        return amin == 0.0f && amax == 1.0f ? "" : "spans the screen but does not stretch";
    if (amin != amax) return "stretches but does not span the screen";
    const float centre = (start + size * 0.5f) / reference;
    if (centre < 0.2f) return amin == 0.0f ? "" : "lies by the near edge but keeps to another";
    if (centre > 0.8f) return amin == 1.0f ? "" : "lies by the far edge but keeps to another";
    if (amin == 0.5f) return "";
    return (centre < 0.5f) == (amin == 0.0f) ? "" : "keeps to the edge of the other half";
}

TEST_P(UiLayout, EveryGroupKeepsToTheEdgeOrCentreItBelongsTo) {
    for (const Group& g : groups_of(rt.scene())) {
        const UiRect& r = *g.obj->get_component<UiRect>();
        const UiAnchor a = ui::anchor_of(*g.obj);
        const std::string across = misfit(r.x, r.w, UiRect::kReferenceWidth, a.min.x, a.max.x);
        const std::string down = misfit(r.y, r.h, UiRect::kReferenceHeight, a.min.y, a.max.y);
        EXPECT_EQ(across, "") << g.name << " across";
        EXPECT_EQ(down, "") << g.name << " down";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, UiLayout, ::testing::Values(0, 1, 2, 3, 4, 5), [](const auto& info) {
    return info.param == 0 ? "Menu" : "District" + std::to_string(info.param);
});

} // namespace
