// The HUD's direction arrow under the minimap: an arrow picture that turns to the job and the distance in
// metres, shown only while there is somewhere to go, with the route drawn on the minimap.
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/Mission2DArrowDirection.h"
#include "game/missions/MissionArrowTarget.h"
#include "kit/Minimap.h"
#include "scenes/CityParts.h"
#include "scenes/Icons.h"

#include <memory>

namespace scenes {

using namespace engine;

void build_arrow_hud(CityBuild& b) {
    constexpr float W = UiRect::kReferenceWidth;
    Scene& s = b.scene;
    // Right under the minimap (W - 230 .. W - 20, y 20 .. 230), above the water and get-out buttons.
    GameObject& panel = make_panel(s, "Mission2DArrowPanel", W - 230, 238, 210, 64,
                                   Color(0.05f, 0.07f, 0.12f, 0.8f), &b.hud->transform());
    anchored(panel, UiAnchor::top_right());
    panel.get_component<Image>()->raycast_target = false;
    // The arrow is a picture turned about its middle by the bearing to the target, smoothly.
    GameObject& arrow =
        make_panel(s, "Mission2DArrow", W - 220, 242, 56, 56, Color::white(), &panel.transform());
    arrow.get_component<Image>()->texture = icons::get("arrow");
    arrow.get_component<Image>()->raycast_target = false;
    GameObject& distance = make_text(s, "DistanceText", "", W - 160, 240, 136, 60, 32, &panel.transform());
    panel.set_active(false);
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
