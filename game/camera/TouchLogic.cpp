// One set of messages per touch and frame: GUI rectangle, anywhere, and the object under the finger.
#include "game/camera/TouchLogic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"

namespace game {

std::optional<engine::Ray> TouchLogic::ray_through(engine::Vec2 px) {
    engine::Camera* cam = engine::Camera::main();
    engine::Runtime* rt = engine::Runtime::current_ptr();
    if (!cam || !rt) return std::nullopt;
    // Screen pixels (bottom-left origin) to the camera's own pixels (top-left origin).
    const engine::Input& in = rt->input();
    const float sx = static_cast<float>(cam->pixel_width) / static_cast<float>(in.screen_width());
    const float sy = static_cast<float>(cam->pixel_height) / static_cast<float>(in.screen_height());
    return cam->screen_point_to_ray({px.x * sx, (static_cast<float>(in.screen_height()) - px.y) * sy});
}

void TouchLogic::send(engine::GameObject& target, std::string_view message) {
    if (engine::send_message(target, message) > 0) return;
    // A message nobody answers is worth one line, not one a frame.
    if (unanswered_.emplace(target.name(), std::string(message)).second)
        engine::log("SendMessage " + std::string(message) + " has no receiver on " + target.name());
}

void TouchLogic::dispatch(const engine::Touch& touch) {
    using P = engine::TouchPhase;
    engine::GameObject& self = game_object();
    if (const auto* rect = self.get_component<engine::UiRect>())
        if (rect->contains(runtime().input().to_reference(touch.position))) {
            switch (touch.phase) {
            case P::Began:
                send(self, "OnTouchBegan");
                break;
            case P::Ended:
                send(self, "OnTouchEnded");
                break;
            case P::Moved:
                send(self, "OnTouchMoved");
                break;
            case P::Stationary:
                send(self, "OnTouchStayed");
                break;
            case P::Canceled:
                break;
            }
        }
    if (auto r = ray_through(touch.position)) ray = *r;
    const char* own = nullptr;
    const char* hit = nullptr;
    switch (touch.phase) {
    case P::Began:
        own = "OnTouchBeganAnyWhere";
        hit = "OnTouchBegan3D";
        break;
    case P::Moved:
        own = "OnTouchMovedAnywhere";
        hit = "OnTouchMoved3D";
        break;
    case P::Stationary:
        own = "OnTouchStayedAnywhere";
        hit = "OnTouchStayed3D";
        break;
    case P::Ended:
        own = "OnTouchEndedAnywhere";
        hit = "OnTouchEnded3D";
        break;
    case P::Canceled:
        return;
    }
    send(self, own);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    auto* world = cam->game_object().scene().find_system<engine::PhysicsWorld>();
    if (!world) return;
    // Triggers count: the pick volumes of sites and rings are triggers, so they never stop a vehicle. The
    // length has no bound worth the name: far beyond any city.
    constexpr float kUnbounded = 1.0e6f;
    auto found = world->raycast(ray.origin, ray.direction, kUnbounded, true);
    if (!found || !found->collider) return;
    rayHitInfo = *found;
    send(found->collider->transform().game_object(), hit);
}

void TouchLogic::update() {
    const engine::Input& in = runtime().input();
    if (in.touch_count() < 1) return;
    // A copy: a receiver may change what runs, but the frame's touches stay as they were.
    const std::vector<engine::Touch> touches = in.touches();
    for (int i = 0; i < static_cast<int>(touches.size()); ++i) {
        currTouch = i;
        engine::log(std::to_string(i));
        dispatch(touches[std::size_t(i)]);
    }
}

} // namespace game
