// The smallest gameplay scene the call dispatcher and the fire rules need: a scene controller with the
// shared flags, a player vehicle whose speed the test sets, the call and result panels, five job sites
// with their named fires, and a water jet.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/MissionSignals.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/ShippedTunings.h"
#include "kit/VehicleController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace missions_test {

using engine::GameObject;
using engine::ParticleSystem;

inline constexpr float kFrame = 0.02f;

// The fires each job site holds, by the names the fire rules know.
inline const std::vector<std::vector<std::string>> kSiteFires = {
    {"Boat fire Mission"},
    {"missoin fire 2 building 1", "missoin fire 2 building 2"},
    {"Tree_Flames01", "Tree_Flames02", "Tree_Flames03", "Tree_Flames04"},
    {"olitanker", "bus"},
    {"Car", "Jeep"},
};

class MissionScene : public ::testing::Test {
  protected:
    engine::Runtime rt{7};
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    engine::LogCapture logs;

    game::GameManager* gm = nullptr;
    engine::Rigidbody* body = nullptr;
    kit::VehicleController* vehicle = nullptr;
    game::CALLSYSTEM* calls = nullptr;
    game::Wate_Particle_Fire* jet = nullptr;
    GameObject* jet_object = nullptr;

    GameObject* call_panel = nullptr;
    GameObject* result_panel = nullptr;
    GameObject* smiley = nullptr;
    GameObject* sad = nullptr;
    GameObject* time_panel = nullptr;
    engine::Text* countdown = nullptr;
    engine::Text* result_text = nullptr;
    engine::Text* cash = nullptr;
    std::vector<GameObject*> sites;
    int advert_shows = 0;

    void SetUp() override {
        rt.set_store(store);
        game::CALLSYSTEM::JobDone = false;
        game::Wate_Particle_Fire::Number_ofFire_Off = 0;
        game::Wate_Particle_Fire::CheckList = 0;

        engine::Scene& s = rt.scene();
        s.signal<game::ShowLoadingAdvert>().connect([this](game::ShowLoadingAdvert&) { ++advert_shows; });
        // The scene controller's own hooks are not under test: it sits on an inactive object and only
        // provides the shared fields.
        GameObject& gm_object = s.create("GameManager");
        gm_object.set_active(false);
        gm = &gm_object.add_component<game::GameManager>();
        game::GameManager::Instance = gm;
        gm->FireMissionActive.assign(5, false);
        gm->Fire_Missionbools.assign(4, false);
        cash = &s.create("CashShow").add_component<engine::Text>();
        gm->CashShow = cash;

        build_vehicle(s);

        GameObject& canvas = s.create("Canvas");
        call_panel = &s.create("CallUI", canvas);
        result_panel = &s.create("MissionComplete", canvas);
        smiley = &s.create("Smily", *result_panel);
        sad = &s.create("Sad", *result_panel);
        result_text = &s.create("ResultText", *result_panel).add_component<engine::Text>();
        time_panel = &s.create("TimePanel", canvas);
        countdown = &s.create("TimeText", *time_panel).add_component<engine::Text>();
        for (GameObject* panel : {call_panel, result_panel, time_panel})
            panel->set_active(false);

        for (std::size_t k = 0; k < kSiteFires.size(); ++k)
            sites.push_back(&make_site(k, kSiteFires[k], 1500));

        GameObject& dispatcher = s.create("CallSystem");
        calls = &dispatcher.add_component<game::CALLSYSTEM>();
        calls->CallUI_Object = call_panel;
        calls->MissionComplete_panel = result_panel;
        calls->Smily_face = smiley;
        calls->sad_Face = sad;
        calls->time_Panel = time_panel;
        calls->TimeTrailMission1Text = countdown;
        calls->MisionComplete_text = result_text;
        for (GameObject* site : sites)
            calls->FireMission.emplace_back(site);
        calls->TotalMissions = 5;

        jet_object = &s.create("Hose_Water_Particles");
        jet_object->add_component<ParticleSystem>().play_on_awake = false;
        jet = &jet_object->add_component<game::Wate_Particle_Fire>();
    }

    void TearDown() override { game::CALLSYSTEM::JobDone = false; }

    // A job site: switched off, holding one fire object per name, each with its budget.
    GameObject& make_site(std::size_t index, const std::vector<std::string>& fires, int budget) {
        GameObject& site = rt.scene().create("FireSite " + std::to_string(index));
        site.set_active(false);
        for (const std::string& name : fires)
            add_fire(site, name, budget);
        return site;
    }
    ParticleSystem& add_fire(GameObject& parent, const std::string& name, int budget) {
        GameObject& fire = rt.scene().create(name, parent);
        auto& ps = fire.add_component<ParticleSystem>();
        ps.set_max_particles(budget);
        return ps;
    }

    // The vehicle whose speed the dispatcher reads: a body floating without gravity, so the velocity set
    // by the test stays as it is.
    void build_vehicle(engine::Scene& s);
    void drive_at(float kmh);

    GameObject& object(const std::string& name) {
        GameObject* g = rt.scene().find_any(name);
        EXPECT_NE(g, nullptr) << name;
        return *g;
    }
    ParticleSystem& fire(const std::string& name) {
        return *object(name).get_component_in_children<ParticleSystem>(true);
    }
    void hit(const std::string& name, int times = 1) {
        GameObject& target = object(name);
        for (int i = 0; i < times; ++i)
            jet->on_particle_collision(target);
    }
    // Aims the water jet along +z from `from` and opens it, with particles that collide.
    ParticleSystem& open_jet(const engine::Vec3& from) {
        jet_object->transform().set_position(from);
        auto& water = *jet_object->get_component<ParticleSystem>();
        water.collision = true;
        water.start_speed = 20.0f;
        water.spread_degrees = 0.0f;
        water.emission_rate = 100.0f;
        water.lifetime = 2.0f;
        water.gravity = 0.0f;
        water.play();
        return water;
    }
    // Accepts a call for job index `job`, as the accept button would after the draw.
    void accept(int job) {
        calls->RandomMission = job;
        calls->AcceptCall();
    }

    double now() const { return rt.time().time; }
    void run_for(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        rt.run_frames(frames, kFrame);
    }
    // Runs frames until pred holds; returns the game time it first held, or -1 after max_seconds.
    double run_until(const std::function<bool()>& pred, float max_seconds) {
        const double end = now() + max_seconds;
        while (now() < end) {
            rt.frame(kFrame);
            if (pred()) return now();
        }
        return -1.0;
    }
    bool ringing() const { return call_panel->active_self(); }
};

inline void MissionScene::build_vehicle(engine::Scene& s) {
    GameObject& truck = s.create("FireTruck");
    truck.transform().set_position(engine::Vec3(-100.0f, 0.0f, 0.0f)); // well clear of the job sites
    body = &truck.add_component<engine::Rigidbody>(1400.0f);
    body->set_use_gravity(false);
    vehicle = &truck.add_component<kit::VehicleController>(testdata::shipped_tuning("FireTruck"));
    gm->PlayerTransform = &truck.transform();
}

inline void MissionScene::drive_at(float kmh) {
    body->set_velocity(engine::Vec3(0.0f, 0.0f, kmh / 3.6f));
}

} // namespace missions_test
