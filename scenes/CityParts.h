// The city level is built in parts, one function each, in the order build_city runs them. Every part reads
// the plan (CityLayout) and the shared materials, creates its objects in the scene and records in CityBuild
// what later parts wire up. New content goes into a new part in its own file, called from build_city with
// one line.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "scenes/Builders.h"
#include "scenes/CityLayout.h"
#include "scenes/CityLooks.h"
#include "scenes/CityOperations.h"
#include "scenes/Content.h"
#include "scenes/UiSheet.h"

#include <memory>

#include <vector>

namespace engine {
class AudioSource;
class ParticleSystem;
class Text;
} // namespace engine
namespace game {
class CALLSYSTEM;
class GameManager;
class GameUI;
class VehicleManager;
} // namespace game
namespace kit {
class FollowCamera;
class Minimap;
class RoadTraffic;
} // namespace kit

namespace scenes {

// What the parts build and hand on. Filled in as the parts run; a part may only read what earlier parts set.
struct CityBuild {
    engine::Scene& scene;
    const CityLayout& layout;
    Palette pal;
    // The city's look library; shared so that prefabs (traffic) can keep it after the build.
    std::shared_ptr<const CityLooks> looks;

    // Controllers (made first: the vehicle roster looks the scene controller up when it wakes).
    game::GameManager* gm = nullptr;
    game::VehicleManager* vm = nullptr;
    game::CALLSYSTEM* calls = nullptr;
    game::GameUI* ui = nullptr; // the HUD controller, made with the HUD's own elements

    // The world.
    engine::GameObject* map = nullptr; // "Map_City", parent of the static city
    engine::GameObject* respawn = nullptr;
    engine::GameObject* start = nullptr;
    engine::GameObject* refuel = nullptr; // the district's refuelling point

    // People, cameras and vehicles.
    engine::GameObject* walker = nullptr;
    engine::GameObject* camera = nullptr;
    kit::FollowCamera* follow = nullptr;
    std::vector<engine::GameObject*> cars; // the garage's vehicles in roster order
    engine::ParticleSystem* hose = nullptr;
    engine::AudioSource* siren = nullptr;
    kit::RoadTraffic* traffic = nullptr;

    // Job sites, FireMission_0..4.
    std::vector<engine::GameObject*> sites;

    // Panels.
    engine::GameObject* hud = nullptr;
    engine::GameObject* drive = nullptr; // the driving controls
    engine::GameObject* foot = nullptr;  // the on-foot controls
    engine::GameObject* black = nullptr;
    engine::Text* loading_text = nullptr;

    // The level's panels (data/scenes/city.json) and the one operation table their controls call through;
    // each part puts the controllers it makes into `targets`.
    const UiSheet& sheet;
    std::shared_ptr<CityTargets> targets = std::make_shared<CityTargets>();
    OpTable ops = city_operations(targets);

    CityBuild(engine::Scene& s, const CityLayout& l)
        : scene(s), layout(l), pal(Palette::make()), looks(std::make_shared<CityLooks>(CityLooks::make())),
          sheet(content().city_ui) {}

    // Builds one section of the panels file, under `parent` when given.
    BuiltUi panels(std::string_view section, engine::Transform* parent = nullptr,
                   const Substitutions& subs = {}) {
        return build_ui(scene, sheet, section, ops, parent, subs);
    }
};

// CityLevel.cpp: the scene's controllers and the final wiring between them and the objects.
void build_controllers(CityBuild& b);
void wire_city(CityBuild& b);

// CityWorld.cpp: the static city under "Map_City".
void build_ground(CityBuild& b); // also makes "Map_City"
void build_roads(CityBuild& b);
void build_buildings(CityBuild& b);
void build_street_furniture(CityBuild& b); // lamps, trees and people along the streets
void build_bounds(CityBuild& b);           // the invisible walls round the city
void build_harbour(CityBuild& b);
void build_sun(CityBuild& b);
void build_start_points(CityBuild& b);

// CityVehicles.cpp: the walker and chase camera, the garage's vehicles, the traffic.
void build_walker_and_camera(CityBuild& b);
void build_garage_vehicles(CityBuild& b);
void build_traffic(CityBuild& b);

// CitySites.cpp: diamonds and the five job sites with their fires.
void build_diamonds(CityBuild& b);
void build_job_sites(CityBuild& b);
void build_site_trees(CityBuild& b); // the park's trees that burn on a call

// CityPanels.cpp: the HUD, controls and every panel, each wired to the controller whose fields name it.
void build_hud(CityBuild& b); // with the minimap and its job-site markers
void build_controls(CityBuild& b);
void build_garage_panel(CityBuild& b);
void build_pause_and_exit(CityBuild& b); // after the HUD controller and every other panel, so it covers them
void build_call_panels(CityBuild& b);
void build_screens(CityBuild& b); // the black screen, the tutorial hint, the loading screen

// CitySites.cpp (after the panels): the mission direction arrow, and the harbour's deep water, which uses
// the black screen.
void build_direction_arrow(CityBuild& b);
void build_deep_water(CityBuild& b);

// CityDispatch2.cpp: the second call dispatcher with its sites and panels; the cube fires of the tanker lot.
void build_second_dispatcher(CityBuild& b);
void build_cube_fires(CityBuild& b);

// CityHud.cpp: the direction arrow with its distance under the minimap, and the minimap's route.
void build_arrow_hud(CityBuild& b);

// CityFuel.cpp: the fuel gauge and the refuelling panel.
void build_fuel(CityBuild& b);

// CityMissions.cpp: the six story missions, their panels and the cash pickups.
void build_story_missions(CityBuild& b);

// CityLandmarks.cpp: the searchlight, sign and radar dish at the centre, the fire station's beacon and fan.
void build_landmarks(CityBuild& b);

// CityMap.cpp: the full-screen city map with its camera, markers, route and button; the touch dispatchers.
void build_city_map(CityBuild& b);

// CityDistrict.cpp: the city's edge and the district's own landmarks and refuelling point (after the world);
// last of all, the district's light and sky, the minimap's edges and the district number of the missions.
void build_district(CityBuild& b);
void light_district(CityBuild& b);

// CityGameHud.cpp: the HUD controller with its countdown, timers, warnings and drift meter, fed from the
// player's vehicle; and, last of all, the fade and loading screen of leaving the level.
void build_game_hud(CityBuild& b);
void build_level_leaving(CityBuild& b);
// The sky, flickering lights, the screen flash and the panels' activation switches (after the panels).
void build_city_effects(CityBuild& b);

} // namespace scenes
