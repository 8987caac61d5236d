// Opening and closing the city map, freezing the game behind it, and drawing the route on it.
#include "game/camera/MapScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/camera/MapPick.h"
#include "kit/Minimap.h"

#include <algorithm>
#include <cmath>

namespace game {

engine::Ref<MapScreen> MapScreen::Instance;

void MapScreen::awake() {
    Instance = engine::Ref<MapScreen>(this);
}

void MapScreen::start() {
    // A full panel: it takes the keys while it is up, and Back (Escape, B, the back button) or the map's own
    // key closes it.
    if (engine::GameObject* p = panel.get()) {
        engine::Modal& m = engine::ui::mark_modal(*p);
        m.on_back = [this] { Close(); };
        m.back_actions = {engine::Action::Map};
    }
}

bool MapScreen::is_open() const {
    const engine::GameObject* p = panel.get();
    return p && p->active_self();
}

void MapScreen::Open() {
    engine::GameObject* p = panel.get();
    if (!p || is_open()) return;
    // Only over the running game: not over the garage, the pause menu or another panel that froze it.
    if (runtime().time().time_scale <= 0.0f) return;
    // Every other piece of UI goes while the map is up: the map is drawn under the UI, so what lies on top
    // of it would cover it. Each comes back as it was.
    hidden_.clear();
    for (engine::GameObject* root : scene().roots())
        if (root != p && root->active_self() && root->get_component<engine::UiRect>()) {
            hidden_.push_back({root});
            root->set_active(false);
        }
    cameras_off_.clear();
    for (const auto& o : scene().objects())
        if (auto* cam = o->get_component<engine::Camera>(); cam && cam->is_live()) {
            cameras_off_.emplace_back(cam);
            cam->set_enabled(false);
        }
    stood_down_.clear();
    for (auto& b : standDown)
        if (engine::Behaviour* be = b.get(); be && be->enabled()) {
            be->set_enabled(false);
            stood_down_.emplace_back(be);
        }
    p->set_active(true);
    if (engine::Camera* cam = mapCamera.get()) {
        cam->transform().set_position(homePosition);
        cam->transform().set_euler_angles({90.0f, 0.0f, 0.0f}); // north up
        cam->orthographic_size = homeSize;
    }
    drawn_route_.clear();
    draw_route();
    runtime().set_time_scale(0.0f);
}

void MapScreen::Close() {
    engine::GameObject* p = panel.get();
    if (!p || !is_open()) return;
    p->set_active(false);
    for (auto& h : hidden_)
        if (engine::GameObject* g = h.object.get()) g->set_active(true);
    hidden_.clear();
    for (auto& c : cameras_off_)
        if (engine::Camera* cam = c.get()) cam->set_enabled(true);
    cameras_off_.clear();
    for (auto& b : stood_down_)
        if (engine::Behaviour* be = b.get()) be->set_enabled(true);
    stood_down_.clear();
    runtime().set_time_scale(1.0f);
}

void MapScreen::Toggle() {
    if (is_open())
        Close();
    else
        Open();
}

bool MapOpener::on_message(std::string_view message) {
    if (message != "OnTouchBegan") return false;
    if (MapScreen* map = MapScreen::Instance.get()) map->Open();
    return true;
}

void MapScreen::update() {
    if (!is_open()) return;
    for (auto& ref : picks)
        if (MapPick* pick = ref.get(); pick && pick->only_while_place_active) {
            engine::Transform* t = pick->place.get();
            pick->game_object().set_active(t && t->game_object().active_in_hierarchy());
        }
    draw_route();
}

void MapScreen::draw_route() {
    const kit::Minimap* map = minimap.get();
    const std::vector<engine::Vec3> none;
    const std::vector<engine::Vec3>& route = map ? map->route : none;
    if (route == drawn_route_) return;
    drawn_route_ = route;
    // A long route is drawn through every k-th point, so the pool always reaches its end.
    const std::size_t bars = routeBars.size();
    std::vector<engine::Vec3> pts;
    if (route.size() >= 2 && bars > 0) {
        const std::size_t k = (route.size() - 2) / bars + 1;
        for (std::size_t i = 0; i < route.size(); i += k)
            pts.push_back(route[i]);
        if (pts.back() != route.back()) pts.push_back(route.back());
    }
    for (std::size_t i = 0; i < bars; ++i) {
        engine::GameObject* bar = routeBars[i].get();
        if (!bar) continue;
        if (i + 1 >= pts.size()) {
            bar->set_active(false);
            continue;
        }
        engine::Vec3 a = pts[i], b = pts[i + 1];
        a.y = b.y = routeHeight;
        const engine::Vec3 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.z * d.z);
        if (len < 1e-3f) {
            bar->set_active(false);
            continue;
        }
        bar->set_active(true);
        // Each bar a little longer than its piece, so the corners close.
        bar->transform().set_position_and_rotation((a + b) * 0.5f, engine::look_rotation(d));
        engine::Vec3 scale = bar->transform().local_scale();
        scale.z = len + scale.x;
        bar->transform().set_local_scale(scale);
    }
}

} // namespace game
