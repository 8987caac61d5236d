// The five districts: each its own level (build index = level + 1) from the city generator with its own
// plan, its missions, sites, diamonds and refuelling point inside the city's edge, no ring on the start's
// first street, and a districts file that names what is wrong with it.
#include "scenes/District.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/data/DataFile.h"
#include "game/missions/Mission_Manager.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"
#include "scenes/StoryLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::Vec3;

// Inside the barriers on land and north of the quay.
bool inside_city(const Vec3& p) {
    return p.x > -225.0f && p.x < 225.0f && p.z > -214.0f && p.z < 225.0f;
}

TEST(Districts, EachIsItsOwnLevelWithItsMissionsSitesAndDiamondsInsideTheCity) {
    engine::Runtime rt{4};
    rt.set_store(std::make_shared<engine::MemoryStore>());
    scenes::register_all(rt);
    for (int level = 0; level < scenes::kDistrictCount; ++level) {
        SCOPED_TRACE(scenes::district(level).name);
        ASSERT_TRUE(rt.has_scene(level + 1));
        rt.load_scene(level + 1);
        rt.frame(1.0f / 60.0f);
        auto* mm = game::Mission_Manager::instance.get();
        ASSERT_NE(mm, nullptr);
        EXPECT_EQ(mm->district, level);
        EXPECT_NE(rt.scene().find("RefuelPoint"), nullptr);
        const scenes::CityLayout& city = scenes::city_layout(level);
        const scenes::StoryLayout& story = scenes::story_layout(level);
        EXPECT_FALSE(city.diamonds.empty());
        for (const scenes::JobSite& site : city.sites)
            if (site.index > 0) {
                EXPECT_TRUE(inside_city(site.centre)) << site.index;
            }
        for (const scenes::StoryMission& m : story.missions) {
            EXPECT_TRUE(inside_city(m.trigger)) << m.number;
            EXPECT_GE(m.approach.size(), 2u) << m.number;
            // The start's first street, going north from the start, carries no ring.
            const Vec3 start = city.start_position;
            const bool on_start_street = std::abs(m.trigger.x - start.x) < 6.0f && m.trigger.z > start.z;
            EXPECT_FALSE(on_start_street) << m.number;
            for (const Vec3& p : m.route)
                EXPECT_TRUE(inside_city(p)) << m.number;
        }
        EXPECT_TRUE(inside_city(story.heli_pad));
    }
    // Districts differ from Harbour City: their rings lie elsewhere.
    for (int level = 1; level < scenes::kDistrictCount; ++level)
        EXPECT_GT(glm::length(scenes::story_layout(level).mission(1).trigger -
                              scenes::story_layout(0).mission(1).trigger),
                  20.0f);
}

TEST(Districts, ABrokenPlanIsNamedByItsField) {
    const std::string text = R"({"districts": [{"name": "Harbour City", "plan": [1, 1, 0, 1], "sun":
        {"pitch": 50, "yaw": 30, "colour": [1, 1, 1], "intensity": 1}, "sky": [0.2, 0.3, 0.5],
        "feature": "harbour", "refuel": [0, 0, 0]}]})";
    try {
        scenes::read_districts(engine::data::DataFile::parse(text, "scenes/districts.json")->root());
        FAIL() << "a plan that is no turn or mirror was taken";
    } catch (const engine::data::DataError& e) {
        EXPECT_EQ(e.field(), "districts/0/plan");
    }
}

} // namespace
