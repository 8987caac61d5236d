// The city level's one table from operation name (as its panels file writes it) to call, and the
// controllers the calls reach, filled in as the level's parts make them.
#pragma once

#include "engine/core/Object.h"
#include "game/camera/MapScreen.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/StuckHint.h"
#include "game/gameplay/VehicleManager.h"
#include "game/menu/PlayerSettings.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/Refuel_Script.h"
#include "scenes/UiSheet.h"

#include <memory>

namespace scenes {

// Weak handles: a call whose controller is gone does nothing.
struct CityTargets {
    engine::Ref<game::GameManager> gm;
    engine::Ref<game::VehicleManager> vm;
    engine::Ref<game::CALLSYSTEM> calls;
    engine::Ref<game::MisisonCallSystem> calls2; // the second dispatcher
    engine::Ref<game::GameUI> ui;
    engine::Ref<game::Refuel_Script> fuel;
    engine::Ref<game::Mission_Manager> mm;
    engine::Ref<game::Mission_Panel_system> mps;
    engine::Ref<game::PlayerSettings> settings; // the pause menu's settings and controls help
    engine::Ref<game::MapScreen> map;           // the full-screen city map
    engine::Ref<game::StuckHint> stuck;         // the hint for a vehicle that cannot move
};

// With empty targets the table only names the operations (the content check reads it so).
OpTable city_operations(const std::shared_ptr<const CityTargets>& targets);

} // namespace scenes
