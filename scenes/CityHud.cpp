// The HUD's direction arrow under the minimap: an arrow picture that turns to the job and the distance in
// metres, shown only while there is somewhere to go, with the route drawn on the minimap.
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/Mission2DArrowDirection.h"
#include "game/missions/MissionArrowTarget.h"
#include "kit/Minimap.h"
#include "scenes/CityParts.h"

#include <memory>

namespace scenes {

using namespace engine;

void build_arrow_hud(CityBuild& b) {
    Scene& s = b.scene;
    // Right under the minimap (W - 230 .. W - 20, y 20 .. 230), above the water and get-out buttons.
    BuiltUi ui = b.panels("arrow", &b.hud->transform());
    GameObject& panel = ui["Mission2DArrowPanel"];
    GameObject& arrow = ui["Mission2DArrow"];
    GameObject& distance = ui["DistanceText"];
    GameObject& pivot = s.create("CharacterCamPositionPoint");

    GameObject& obj = s.create("Mission2DArrowDirection");
    auto& dir = obj.add_component<game::Mission2DArrowDirection>();
    dir.CharacterCamPositionPoint = &pivot.transform();
    dir.DistanceText = distance.get_component<Text>();
    dir.Arrow = &arrow.transform();
    auto& picker = obj.add_component<game::MissionArrowTarget>();
    picker.arrow = &dir;
    picker.panel = &panel;
    if (GameObject* map = b.gm->miniMap.get()) picker.minimap = map->get_component<kit::Minimap>();
    picker.lanes = std::make_shared<const kit::LaneGraph>(b.layout.lanes);
}

} // namespace scenes
