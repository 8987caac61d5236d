// Diamonds to pick up along the streets, the five job sites whose fires the calls send the player to, the
// mission direction arrow and the harbour's deep water.
#include "engine/audio/AudioClip.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/ParticleSystem.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Water_behave.h"
#include "game/gameplay/diamondcollector.h"
#include "game/missions/CALLSYSTEM.h"
#include "scenes/CityParts.h"

#include <string>

namespace scenes {

using namespace engine;

namespace {

ParticleSystem& add_flames(Scene& s, GameObject& fire, const Vec3& size) {
    GameObject& flames = s.create("Flames", &fire.transform());
    flames.transform().set_local_position({0, size.y * 0.5f, 0});
    flames.transform().set_local_euler_angles({-90, 0, 0}); // emit upwards
    auto& p = flames.add_component<ParticleSystem>();
    p.set_max_particles(game::CALLSYSTEM::kRelightBudget);
    p.emission_rate = 1600.0f; // more than the budget lasts, so the live count shows the budget
    p.lifetime = 1.1f;
    p.start_speed = 3.0f;
    p.spread_degrees = 35.0f;
    p.gravity = -0.15f; // flames rise
    p.start_size = 0.6f;
    p.start_color = Color(1.0f, 0.55f, 0.1f, 1.0f);
    p.end_color = Color(0.6f, 0.1f, 0.05f, 0.0f);
    return p;
}

} // namespace

void build_diamonds(CityBuild& b) {
    const CityLayout& L = b.layout;
    for (std::size_t i = 0; i < L.diamonds.size(); ++i) {
        GameObject& d = b.scene.create("Diamond_" + std::to_string(i));
        d.transform().set_position(L.diamonds[i]);
        d.add_component<Shape>(Shape::Kind::Sphere, Vec3(0.8f), b.pal.diamond);
        GameObject& pick = make_trigger(b.scene, "Pickup", {0, 0, 0}, {1.6f, 2.0f, 1.6f}, &d.transform());
        pick.add_component<game::diamondcollector>();
    }
}

void build_job_sites(CityBuild& b) {
    Scene& s = b.scene;
    game::CALLSYSTEM& calls = *b.calls;
    for (const JobSite& site : b.layout.sites) {
        GameObject& root = s.create("FireMission_" + std::to_string(site.index));
        root.transform().set_position(site.centre);
        root.set_active(false);
        game::MissonFire record;
        for (const FireSpot& f : site.fires) {
            auto mat = site.index == 2 ? b.pal.leaves : (site.index == 1 ? b.pal.building : b.pal.fire_red);
            GameObject& fire =
                make_box(s, f.name, f.position - site.centre, f.size, mat, true, &root.transform());
            record.Fires_is_mission.push_back(&add_flames(s, fire, f.size));
        }
        GameObject& beacon = s.create("SiteLight", &root.transform());
        beacon.transform().set_local_position({0, 12, 0});
        auto& light = beacon.add_component<Light>();
        light.type = Light::Type::Point;
        light.color = Color(1.0f, 0.4f, 0.1f, 1.0f);
        light.intensity = 3.0f;
        light.range = 40.0f;
        calls.FireMission.push_back(&root);
        calls.Fire_missions.push_back(record);
        b.sites.push_back(&root);
    }
}

void build_direction_arrow(CityBuild& b) {
    GameObject& arrow = b.scene.create("Directional_Arrow_obj");
    arrow.add_component<Shape>(Shape::Kind::Box, Vec3(0.4f, 0.2f, 1.6f), b.pal.green);
    arrow.set_active(false);
    b.gm->Directional_Arrow_obj = &arrow;
}

void build_deep_water(CityBuild& b) {
    // The root keeps the rotation it is spawned with; the emitter below it points up.
    Prefab splash = [](Scene& sc) -> GameObject& {
        GameObject& g = sc.create("Splash");
        GameObject& emitter = sc.create("SplashEmitter", g);
        emitter.transform().set_local_euler_angles({-90, 0, 0});
        auto& p = emitter.add_component<ParticleSystem>();
        p.emission_rate = 400.0f;
        p.lifetime = 0.6f;
        p.start_speed = 6.0f;
        p.spread_degrees = 50.0f;
        p.gravity = 1.0f;
        p.start_color = Color(0.8f, 0.9f, 1.0f, 0.9f);
        return g;
    };
    const CityLayout& L = b.layout;
    for (std::size_t i = 0; i < L.water_volumes.size(); ++i) {
        GameObject& vol = make_trigger(b.scene, "Harbour_DeepWater_" + std::to_string(i),
                                       L.water_volumes[i].centre, L.water_volumes[i].size);
        auto& wb = vol.add_component<game::Water_behave>();
        wb.splash = splash;
        wb.split = splash;
        wb.blackScreen = b.black;
        wb.camera = b.camera;
        wb.water_sound = AudioClip::make("water_splash", 1.2f);
        wb.LoadingText = b.loading_text;
        wb.xtime = 3.0f;
    }
}

} // namespace scenes
