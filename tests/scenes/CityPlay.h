// A city level under test, played the way the scenario tests play it: a fresh store, the runtime on the
// seed the fixture gives, the level loaded and one frame run; controls pressed by name and frames run until
// something shows.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/VehicleController.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct CityPlay : ::testing::Test {
    static constexpr float kDt = 1.0f / 60.0f;
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    engine::Runtime rt;
    engine::LogCapture logs;

    explicit CityPlay(std::uint64_t seed) : rt(seed) {}

    void load_city() {
        rt.set_store(store);
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(kDt);
    }
    game::GameManager& gm() { return *game::GameManager::Instance; }
    engine::GameObject& truck() { return gm().Current_Player->game_object(); }
    kit::VehicleController& controller() { return *truck().get_component<kit::VehicleController>(); }
    void press(const std::string& name) {
        engine::Selectable* c = engine::ui::find_control(name);
        ASSERT_NE(c, nullptr) << name;
        c->press();
    }
    static bool shown(const engine::Ref<engine::GameObject>& r) { return r && r->active_in_hierarchy(); }
    // Runs frames until the condition holds or the game-time limit passes; bounded by frames too, so a
    // frozen game fails the test instead of hanging it.
    bool run_until(const std::function<bool()>& cond, double seconds) {
        const double end = rt.time().time + seconds;
        for (int frames = int(seconds / kDt) + 10; rt.time().time < end && frames > 0; --frames) {
            if (cond()) return true;
            rt.frame(kDt);
        }
        return cond();
    }
};
