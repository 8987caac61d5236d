// The city on a fresh in-memory store with the given traffic, the fire engine picked in the garage: what the
// city scenarios start from.
#pragma once

#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <memory>

namespace city_start {

constexpr float kFrame = 1.0f / 60.0f;

// The player's vehicle once the fire engine is picked; null (with a failure recorded) when the garage or the
// game manager is missing.
inline engine::Transform* in_the_fire_engine(engine::Runtime& rt, int traffic) {
    rt.set_store(std::make_shared<engine::MemoryStore>());
    scenes::register_all(rt, scenes::SceneOptions{traffic});
    rt.load_scene(1);
    rt.run_frames(10, kFrame);
    engine::Selectable* pick = engine::ui::find_control("Car1");
    EXPECT_NE(pick, nullptr) << "no fire engine in the garage";
    if (!pick) return nullptr;
    pick->press();
    rt.run_frames(10, kFrame);
    auto* gm = game::GameManager::Instance.get();
    EXPECT_TRUE(gm && gm->Current_Player) << "no player vehicle after the pick";
    return gm ? gm->Current_Player.get() : nullptr;
}

} // namespace city_start
