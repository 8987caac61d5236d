// Builds the city level in code, part by part (see CityParts.h). Objects are named after the field that
// holds them and buttons after the operation they call, so scripts, bots and tests can reach them by name.
#include "scenes/CityLevel.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/ParticleSystem.h"
#include "game/gameplay/FallGuard.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/TiltSteering.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/CityBehaviours.h"
#include "kit/FollowCamera.h"
#include "kit/RoadTraffic.h"
#include "scenes/CityAds.h"
#include "scenes/CityAudio.h"
#include "scenes/CityParts.h"

namespace scenes {

using namespace engine;

void build_controllers(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& gm_obj = s.create("GameManager");
    b.gm = &gm_obj.add_component<game::GameManager>();
    b.gm->FireMissionActive.assign(5, false);
    b.gm->Fire_Missionbools.assign(4, false);
    GameObject& vm_obj = s.create("VehicleManager");
    b.vm = &vm_obj.add_component<game::VehicleManager>();
    GameObject& calls_obj = s.create("CALLSYSTEM");
    b.calls = &calls_obj.add_component<game::CALLSYSTEM>();
    b.calls->TotalMissions = 5;
    b.targets->gm = b.gm;
    b.targets->vm = b.vm;
    b.targets->calls = b.calls;
}

void wire_city(CityBuild& b) {
    game::GameManager& gm = *b.gm;
    game::VehicleManager& vm = *b.vm;
    gm.Vehicle_instance = &vm;
    gm.ResetandRespwan_Point = &b.respawn->transform();
    gm.Police_SOund = b.siren;
    gm.FPS_Player = &b.walker->transform();
    gm.Maps = {game::MapSettings{b.map, 50}};
    gm.SelectedMapId = 0;
    gm.Drovik_camera = b.follow;
    gm.traffic_system = b.traffic;

    vm.startPoint = &b.start->transform();
    for (GameObject* c : b.cars)
        vm.CarsObjects.push_back(c);
    vm.Drovik_camera = b.follow;
    vm.WaterHose = b.hose;

    GameObject& wiring = b.scene.create("CityWiring");
    wiring.add_component<game::CityControls>();
    wiring.add_component<game::TiltSteering>();
    auto& keeper = wiring.add_component<game::CameraKeeper>();
    keeper.follow = b.follow;
    keeper.walker = b.walker;
    // The seabed is the lowest ground; whoever falls 20 m below it is put back at the respawn point.
    const Box& sea = b.layout.seabed;
    wiring.add_component<game::FallGuard>().lowest_ground =
        std::min(b.layout.ground.centre.y + b.layout.ground.size.y * 0.5f, sea.centre.y + sea.size.y * 0.5f);
}

void build_city(Scene& s, const CityLayout& layout) {
    CityBuild b(s, layout);
    build_controllers(b);

    build_ground(b);
    build_roads(b);
    build_buildings(b);
    build_street_furniture(b);
    build_bounds(b);
    build_harbour(b);
    build_sun(b);
    build_start_points(b);
    build_district(b);

    // The walker and the chase camera come before the vehicles, which point at them.
    build_walker_and_camera(b);
    build_garage_vehicles(b);
    build_traffic(b);

    build_diamonds(b);
    build_job_sites(b);
    build_site_trees(b);
    build_cube_fires(b);

    build_hud(b);
    build_controls(b);
    build_call_panels(b);
    build_second_dispatcher(b);
    build_screens(b);

    build_direction_arrow(b);
    build_arrow_hud(b);
    build_fuel(b);
    build_deep_water(b);
    build_city_adverts(b);
    build_story_missions(b);
    build_landmarks(b);

    // Drawn over everything before them: the HUD controller's elements, the garage, the pause and exit
    // panels, then the fade and loading screen of leaving.
    build_game_hud(b);
    build_garage_panel(b);
    build_city_map(b);
    build_pause_and_exit(b);
    build_level_leaving(b);
    build_city_effects(b);

    wire_city(b);
    light_district(b);
    add_city_sound(s);
    add_city_rumble(s);
}

void build_city_level(Scene& s) {
    build_city(s, city_layout());
}

} // namespace scenes
