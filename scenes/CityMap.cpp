// The full-screen city map ("CityMap" with its camera "MapCamera"), its button beside the minimap, and the
// touch dispatchers and pick markers that let a tap on the map or in the city reach what lies under it.
#include "engine/looks/Camera.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/camera/MapPick.h"
#include "game/camera/MapScreen.h"
#include "game/camera/ObjectFollow.h"
#include "game/camera/RunButton.h"
#include "game/camera/TouchCamera.h"
#include "game/camera/TouchLogic.h"
#include "game/gameplay/GameManager.h"
#include "game/menu/PlayerSettings.h"
#include "game/missions/MisisonCallSystem.h"
#include "kit/FollowCamera.h"
#include "kit/Minimap.h"
#include "scenes/CityParts.h"

#include <string>

namespace scenes {

using namespace engine;

namespace {

constexpr float kMarkerHeight = 60.0f; // above the tallest roof, so no building hides a marker

std::shared_ptr<Material> glowing(const std::string& name, Color c) {
    auto m = Material::make(name, c);
    m->set_color(Material::kEmissionColor, Color(c.r, c.g, c.b, 0.8f));
    return m;
}

// A disc seen from above with a pick volume the touch ray hits first.
void add_pick(Scene& s, game::MapScreen& map, Transform* parent, GameObject& place, float radius,
              const std::shared_ptr<Material>& mat, bool only_while_active) {
    Vec3 at = place.transform().position();
    at.y = kMarkerHeight;
    GameObject& marker = s.create("MapMarker_" + place.name(), parent);
    marker.transform().set_position(at);
    marker.add_component<Shape>(Shape::Kind::Cylinder, Vec3(radius * 2.0f, 1.0f, radius * 2.0f), mat);
    // A trigger: it never stands in a vehicle's way, and the touch ray counts triggers.
    // Wider than the disc: a fingertip covers more than a marker.
    marker.add_component<BoxCollider>(Vec3(radius * 3.0f, 4.0f, radius * 3.0f)).set_trigger(true);
    auto& pick = marker.add_component<game::MapPick>();
    pick.place = &place.transform();
    pick.only_while_place_active = only_while_active;
    map.picks.push_back(&pick);
}

} // namespace

void build_city_map(CityBuild& b) {
    Scene& s = b.scene;

    GameObject& ctl = s.create("CityMapScreen");
    auto& map = ctl.add_component<game::MapScreen>();
    if (GameObject* mm = b.gm->miniMap.get()) {
        map.minimap = mm->get_component<kit::Minimap>();
        // A tap on the minimap opens the map; its dispatcher also sends taps in the city to what they hit.
        mm->add_component<game::TouchLogic>();
        mm->add_component<game::MapOpener>();
    }
    map.standDown.push_back(b.follow);

    // The panel (data/scenes/city.json, "city_map"): see-through, so the camera's picture shows, with a
    // title, a legend and a close button.
    b.targets->map = &map;
    BuiltUi ui = b.panels("city_map");
    GameObject& panel = ui["CityMap"];
    Transform* pt = &panel.transform();
    map.panel = &panel;
    panel.add_component<game::TouchLogic>();

    GameObject& cam_obj = s.create("MapCamera", pt);
    cam_obj.set_tag("MainCamera"); // the main camera while the map is up: the touch ray starts there
    auto& cam = cam_obj.add_component<Camera>();
    cam.orthographic = true;
    cam.orthographic_size = map.homeSize;
    cam.near_clip = 1.0f;
    cam.far_clip = 800.0f;
    cam.clear_color = Color(0.12f, 0.16f, 0.13f, 1.0f);
    cam.transform().set_position(map.homePosition);
    cam.transform().set_euler_angles({90.0f, 0.0f, 0.0f});
    cam_obj.add_component<game::TouchCamera>().TestCamera = &cam;
    map.mapCamera = &cam;

    // What the map marks, above the roofs.
    GameObject& marks = s.create("CityMapMarkers", pt);
    auto you = glowing("MapYou", Color(0.15f, 0.35f, 1.0f, 1.0f));
    auto site = glowing("MapSite", Color(1.0f, 0.3f, 0.2f, 1.0f));
    auto ring = glowing("MapRing", Color(1.0f, 0.85f, 0.2f, 1.0f));
    auto route = glowing("MapRoute", Color(0.4f, 0.95f, 1.0f, 1.0f));
    for (GameObject* g : b.sites)
        add_pick(s, map, &marks.transform(), *g, 10.0f, site, false);
    if (game::MisisonCallSystem* second = b.scene.find_object_of_type<game::MisisonCallSystem>(true))
        for (auto& g : second->Missions_Array)
            if (GameObject* o = g.get()) add_pick(s, map, &marks.transform(), *o, 8.0f, site, false);
    for (int k = 1; k <= 6; ++k)
        if (GameObject* r = s.find_any("MissionTrigger_" + std::to_string(k)))
            add_pick(s, map, &marks.transform(), *r, 8.0f, ring, true);
    if (GameObject* fuel = s.find_any("RefuelPoint"))
        add_pick(s, map, &marks.transform(), *fuel, 8.0f, site, false);
    GameObject& me = s.create("MapPlayerMarker", &marks.transform());
    me.add_component<Shape>(Shape::Kind::Cylinder, Vec3(16.0f, 1.0f, 16.0f), you);
    auto& follow = me.add_component<game::ObjectFollow>();
    follow.m_sTagToFollow = "Player";
    follow.m_vOffset = {0.0f, kMarkerHeight + 2.0f, 0.0f};

    GameObject& bars = s.create("CityMapRoute", pt);
    for (int i = 0; i < 96; ++i) {
        GameObject& bar = s.create("RouteBar", &bars.transform());
        bar.add_component<Shape>(Shape::Kind::Box, Vec3(1.0f), route);
        bar.transform().set_local_scale({5.0f, 0.5f, 1.0f});
        bar.set_active(false);
        map.routeBars.push_back(&bar);
    }
    panel.set_active(false);

    // The map button, left of the minimap under the score.
    GameObject& map_button = b.panels("map_button", &b.hud->transform())["MapButton"];
    map_button.add_component<game::RunButton>(Action::Map);
    if (Transform* label = map_button.transform().find("MapButton_Label"))
        label->game_object().add_component<game::KeyHint>().action = Action::Map;
    anchored(map_button, UiAnchor::top_right());
}

} // namespace scenes
