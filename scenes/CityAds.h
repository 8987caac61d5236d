// The city level's advertising: its own ad manager object, switched on 3 s after the level's first frame
// (started from the menu, the menu's manager already exists and this one takes itself out), and the
// loading-advert panel the job result panels close through.
#pragma once

namespace scenes {

struct CityBuild;

void build_city_adverts(CityBuild& b);

} // namespace scenes
