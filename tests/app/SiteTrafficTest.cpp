// On the real city: while an accepted job's site burns, the lanes beside it are closed to traffic, nothing
// new is placed on them, and once its fires are out they open again.
#include "CityStart.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/RoadTraffic.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

TEST(SiteTraffic, TheLanesBesideABurningSiteCloseWhileTheJobRuns) {
    Runtime rt(2);
    ASSERT_NE(city_start::in_the_fire_engine(rt, 200), nullptr);
    const float dt = city_start::kFrame;
    auto* gm = game::GameManager::Instance.get();
    auto* calls = game::CALLSYSTEM::Instance_CallingSystem.get();
    ASSERT_TRUE(gm && calls && gm->traffic_system);
    kit::RoadTraffic& traffic = *gm->traffic_system;
    EXPECT_TRUE(traffic.closed_areas().empty()); // no job, nothing closed

    // A call for the car lot (site 4), accepted.
    calls->RandomMission = 4;
    calls->MissionCalled = true;
    calls->AcceptCall();
    rt.run_frames(2, dt);
    ASSERT_FALSE(traffic.closed_areas().empty());
    const scenes::JobSite& site = scenes::city_layout().sites.at(4);
    const kit::LaneGraph& lanes = traffic.graph;
    // The lane past the site's approach, where the fire engine stands, is closed.
    int near_lane = -1;
    float best = 1e9f;
    for (int l = 0; l < static_cast<int>(lanes.lanes.size()); ++l)
        for (const Vec3& p : lanes.lanes[l].points)
            if (const float d = glm::length(Vec3(p.x - site.approach.x, 0, p.z - site.approach.z));
                d < best) {
                best = d;
                near_lane = l;
            }
    ASSERT_GE(near_lane, 0);
    EXPECT_TRUE(traffic.lane_is_closed(near_lane));
    // Lanes far off stay open.
    int open = 0;
    for (int l = 0; l < static_cast<int>(lanes.lanes.size()); ++l)
        open += traffic.lane_is_closed(l) ? 0 : 1;
    EXPECT_GT(open, static_cast<int>(lanes.lanes.size()) / 2);

    // Nothing new drives onto a closed lane: a vehicle seen on one was there, or in the crossing, before.
    std::set<const kit::TrafficVehicle*> before;
    for (const auto& v : traffic.vehicles())
        if (v) before.insert(v.get());
    for (int f = 0; f < 60 * 20; ++f) {
        rt.frame(dt);
        for (const auto& v : traffic.vehicles())
            if (v && !before.count(v.get())) {
                EXPECT_FALSE(traffic.lane_is_closed(v->lane)) << "a new vehicle on closed lane " << v->lane;
                before.insert(v.get());
            }
    }

    // The fires out: the lanes open again.
    if (GameObject* root = calls->FireMission.at(4).get())
        for (ParticleSystem* p : root->get_components_in_children<ParticleSystem>(true))
            p->set_max_particles(0);
    rt.run_frames(2, dt);
    EXPECT_TRUE(traffic.closed_areas().empty());
    EXPECT_FALSE(traffic.lane_is_closed(near_lane));
}
