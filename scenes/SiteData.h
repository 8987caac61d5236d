// The job sites as the game's data gives them (data/scenes/sites.json): the first dispatcher's five sites,
// the burning pallets of its tanker lot, and the second dispatcher's sites with their countdowns.
#pragma once

#include "engine/core/Math.h"
#include "engine/data/DataFile.h"
#include "scenes/CityLayout.h"

#include <string>
#include <vector>

namespace scenes {

struct SecondSite {
    std::string name; // "MissionSite_0"
    engine::Vec3 centre{0.0f};
    int seconds = 60; // the job's countdown
    std::vector<FireSpot> fires;
};

struct SiteData {
    std::vector<JobSite> calls; // FireMission_0 .. FireMission_4
    engine::Vec3 pallet_size{1.0f};
    std::vector<engine::Vec3> pallets; // in the tanker lot, site 3
    std::vector<SecondSite> second_dispatcher;
};

// Throws engine::data::DataError on a fault.
SiteData read_site_data(const engine::data::Node& root);

} // namespace scenes
