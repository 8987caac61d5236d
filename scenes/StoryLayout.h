// Where the six story missions lie in the city, read from data/scenes/missions.json: each start trigger with
// its heading, the lane route from the level's start point into it, the mission's own drive, and the spots of
// its finish points, checkpoints, helicopter, getaway loop, tow yard and drum run. The builder places objects
// from it; the mission bot and the tests drive along it.
#pragma once

#include "engine/core/Math.h"
#include "engine/data/DataFile.h"
#include "game/missions/Polyline.h"
#include "scenes/District.h"

#include <array>
#include <string>
#include <vector>

namespace scenes {

struct CityLayout;

struct StoryMission {
    int number = 0;
    std::string title;          // "Mission 1: Against the clock"
    std::string intro;          // one sentence saying what to do
    engine::Vec3 trigger{0.0f}; // centre of "MissionTrigger_" number on its lane, also the restart pose
    float yaw = 0.0f;           // heading of the restart pose, along the mission's first street
    std::vector<engine::Vec3> approach; // lane points from the level start point into the trigger
    std::vector<engine::Vec3> route;    // lane points of the mission's drive, from the trigger on
};

struct StoryLayout {
    std::array<StoryMission, 6> missions;

    engine::Vec3 finish1{0.0f};             // "Finsih_point_Mission_1"
    std::vector<engine::Vec3> heli_route;   // the helicopter's flight over the streets (ground points)
    engine::Vec3 heli_pad{0.0f};            // where it lands, beside the finish
    engine::Vec3 finish2{0.0f};             // "Mission2FinalPoint"
    std::vector<engine::Vec3> chain;        // the eight pickups of mission 3, "FinalCheckPoint" last
    std::vector<engine::Vec3> getaway_loop; // closed loop the getaway car drives (last point = first)
    float getaway_start = 0.0f;             // arc length along the loop where the getaway starts
    float getaway_stop = 0.0f;              // arc length where it pulls over once the bar is full
    engine::Vec3 final4{0.0f};              // "Mission_4_FinalPoint", just behind the stop
    float final4_yaw = 0.0f;
    std::array<engine::Vec3, 2> checkpoints4; // "mission 4 check point 1" and "... 2"
    std::array<float, 2> checkpoints4_yaw{};
    engine::Vec3 reset4_between{0.0f}; // "Mission4PointsToResetBiker_1", between the two checkpoints
    float reset4_between_yaw = 0.0f;
    std::array<engine::Vec3, 2> checkpoints5; // "mission 5 check point 1" and "... 2"
    std::array<float, 2> checkpoints5_yaw{};
    engine::Vec3 delivery5{0.0f};      // "Mission 5 Finish point" and "Mission_5_FinalPoint"
    engine::Vec3 finish6{0.0f};        // "Finish_point_mission_6"
    std::vector<engine::Vec3> cash;    // cash pickups along the roads
    float restart_behind_ring = 12.0f; // metres from a start ring's centre back to its restart pose

    const StoryMission& mission(int number) const {
        return missions.at(static_cast<std::size_t>(number - 1));
    }
};

// The story of the content in use (see scenes/Content.h) for the current district, or for a given one (0..4).
const StoryLayout& story_layout();
const StoryLayout& story_layout(int level);
// Reads the missions file; throws engine::data::DataError on a fault. The cash pickups follow the city grid.
StoryLayout read_story_layout(const engine::data::Node& root);
// The same laid out again for a district: its plan turns or mirrors every spot, and the approaches run from
// the district's start along the lanes of its city.
StoryLayout read_story_layout(const engine::data::Node& root, const Plan& plan, const CityLayout& city);

// Lane points along a chain of road points (crossings, or spots on a street), driving on the right-hand
// lane, with the corners at crossings rounded so a vehicle can follow them.
std::vector<engine::Vec3> lane_route(const std::vector<engine::Vec3>& road_points);
using game::point_along;
using game::polyline_length;

} // namespace scenes
