// The second call dispatcher's content: its job sites (data/scenes/sites.json) of "Fire"-tagged fires on
// pavements and open ground away from the first dispatcher's sites, their job records, its call, countdown
// and result panels down the left side of the screen, and the burning pallets ("Cube") in the tanker lot that
// the first dispatcher's cube count uses.
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/camera/RunButton.h"
#include "game/effects/LookBehaviours.h"
#include "game/menu/PlayerSettings.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "scenes/CityParts.h"

#include <string>
#include <utility>

namespace scenes {

using namespace engine;

namespace {

ParticleSystem& flames_on(Scene& s, GameObject& fire, float height, int budget, float size) {
    GameObject& g = s.create("Flames", &fire.transform());
    g.transform().set_local_position({0, height * 0.5f, 0});
    g.transform().set_local_euler_angles({-90, 0, 0});
    auto& p = g.add_component<ParticleSystem>();
    p.set_max_particles(budget);
    p.emission_rate = 1600.0f;
    p.lifetime = 1.0f;
    p.start_speed = 2.6f;
    p.spread_degrees = 30.0f;
    p.gravity = -0.15f;
    p.start_size = size;
    p.end_size_scale = 0.35f;
    p.start_color = Color(1.0f, 0.55f, 0.1f, 1.0f);
    p.end_color = Color(0.6f, 0.1f, 0.05f, 0.0f);
    p.look = ParticleSystem::Look::Flame;
    return p;
}

ParticleSystem& smoke_on(Scene& s, GameObject& fire, float height) {
    GameObject& g = s.create("Smoke", &fire.transform());
    g.transform().set_local_position({0, height * 0.5f + 1.2f, 0});
    g.transform().set_local_euler_angles({-90, 0, 0});
    auto& p = g.add_component<ParticleSystem>();
    p.set_max_particles(60);
    p.emission_rate = 10.0f;
    p.lifetime = 4.0f;
    p.start_speed = 2.0f;
    p.spread_degrees = 18.0f;
    p.gravity = -0.05f;
    p.start_size = 1.2f;
    p.end_size_scale = 3.5f;
    p.start_color = Color(0.18f, 0.17f, 0.16f, 0.55f);
    p.end_color = Color(0.45f, 0.45f, 0.46f, 0.0f);
    p.look = ParticleSystem::Look::Smoke;
    return p;
}

// The current district's sites: Harbour City's (data/scenes/sites.json) laid out again through the
// district's plan.
std::vector<SecondSite> dispatch2_sites() {
    std::vector<SecondSite> sites = content().sites.second_dispatcher;
    if (current_district() == 0) return sites;
    const Plan plan = district(current_district()).plan;
    for (SecondSite& site : sites) {
        site.centre = plan.apply(site.centre);
        for (FireSpot& f : site.fires) {
            f.position = plan.apply(f.position);
            f.yaw = plan.yaw(f.yaw);
            if (plan.a == 0) std::swap(f.size.x, f.size.z);
        }
    }
    return sites;
}

} // namespace

void build_second_dispatcher(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& obj = s.create("MisisonCallSystem");
    auto& d = obj.add_component<game::MisisonCallSystem>();
    const CityLooks& k = *b.looks;

    for (const SecondSite& site : dispatch2_sites()) {
        GameObject& root = s.create(site.name);
        root.transform().set_position(site.centre);
        root.set_active(false);
        game::Mission_Container record;
        record.Mission_TimeLeft = site.seconds;
        for (const FireSpot& f : site.fires) {
            GameObject& fire =
                make_box(s, f.name, f.position - site.centre, f.size, k.charred, true, &root.transform());
            fire.set_tag("Fire");
            ParticleSystem& flames =
                flames_on(s, fire, f.size.y, game::MisisonCallSystem::kRelightBudget, 0.9f);
            auto& look = fire.add_component<game::FireLook>();
            look.flames = &flames;
            look.full_budget = game::MisisonCallSystem::kRelightBudget;
            look.full_size = 0.9f;
            look.smoke = &smoke_on(s, fire, f.size.y);
            record.Fires_Particles.emplace_back(&flames);
        }
        record.total_FireIn_missions = static_cast<int>(site.fires.size());
        GameObject& beacon = s.create("SiteLight", &root.transform());
        beacon.transform().set_local_position({0, 8, 0});
        auto& light = beacon.add_component<Light>();
        light.type = Light::Type::Point;
        light.color = Color(1.0f, 0.45f, 0.1f, 1.0f);
        light.intensity = 2.5f;
        light.range = 30.0f;
        d.Missions_Array.emplace_back(&root);
        d.mission_ContainersList.push_back(record);
    }
    d.TotalMissions = static_cast<int>(d.Missions_Array.size());

    // Panels down the left side (x 20 .. 320, y 84 .. 474): clear of the first dispatcher's panels in the
    // middle (from x 330), the diamond total and top buttons above (to y 74), the siren button below.
    b.targets->calls2 = &d;
    BuiltUi ui = b.panels("calls2");
    // Its buttons answer the call keys too, and show them as the first dispatcher's do.
    for (auto [name, action] :
         {std::pair{"AcceptCall2", Action::AcceptCall}, std::pair{"declineCall2", Action::DeclineCall}}) {
        ui[name].add_component<game::RunButton>(action);
        if (Transform* label = ui[name].transform().find(std::string(name) + "_Label"))
            label->game_object().add_component<game::KeyHint>().action = action;
    }
    d.UI_call_Panel = &ui["UI_call_Panel"];
    d.time_Panel = &ui["time_Panel2"];
    d.MissionComplete_panel = &ui["MissionComplete_panel2"];
    d.Smily_face = &ui["Smily_face2"];
    d.sad_Face = &ui["sad_Face2"];
    d.TimeTrailMission1Text = ui["TimeTrailMission2Text"].get_component<Text>();
    d.MisionComplete_text = ui["MisionComplete_text2"].get_component<Text>();
}

// Burning pallets in the tanker lot (job 3): the cube fires the water jet counts and switches off.
void build_cube_fires(CityBuild& b) {
    if (b.sites.size() < 4) return;
    Scene& s = b.scene;
    GameObject& site = *b.sites[3];
    const Vec3 centre = site.transform().position();
    const SiteData& sites = content().sites;
    for (const Vec3& at : sites.pallets) {
        GameObject& cube =
            make_box(s, "Cube", at - centre, sites.pallet_size, b.looks->charred, true, &site.transform());
        flames_on(s, cube, sites.pallet_size.y, game::CALLSYSTEM::kRelightBudget, 0.8f);
    }
}

} // namespace scenes
