// Finding and moving the player's vehicle and walker through the kit's components.
#include "app/runner/KitHooks.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/Walker.h"

namespace app {

namespace {

// Connects the runner's hooks to the kit by searching the loaded objects afresh on each call, so
// no object pointer is kept between frames. The search tries the current scene before the
// persistent one and returns the first live, active match, or null when there is no match or no
// runtime. kit_game_hooks() layers these lookups and the actions on a found body over the UI
// hooks.
template <class F> engine::GameObject* first_active(F&& pick) {
    engine::Runtime* rt = engine::Runtime::current_ptr();
    if (!rt) return nullptr;
    for (engine::Scene* s : {&rt->scene(), &rt->persistent_scene()})
        for (auto& o : s->objects())
            if (!o->is_pending_destroy() && o->active_in_hierarchy() && pick(*o)) return o.get();
    return nullptr;
}

engine::GameObject* player_vehicle() {
    return first_active([](engine::GameObject& g) {
        return g.compare_tag(kPlayerTag) && g.get_component<kit::VehicleController>() != nullptr;
    });
}

engine::GameObject* active_walker() {
    return first_active([](engine::GameObject& g) { return g.get_component<kit::Walker>() != nullptr; });
}

} // namespace

GameHooks kit_game_hooks() {
    GameHooks h = ui_game_hooks();
    h.current_vehicle = player_vehicle;
    h.walker = active_walker;
    // Derived from the walker search alone, so an active walker counts as on foot even while a
    // player vehicle is active too.
    h.on_foot = [] { return active_walker() != nullptr; };
    h.drive = [](engine::GameObject& vehicle, float throttle, float steer, float brake) {
        auto* controller = vehicle.get_component<kit::VehicleController>();
        if (!controller) return false;
        controller->set_input(throttle, steer, brake);
        return true;
    };
    h.place = [](engine::GameObject& body, const engine::Vec3& position, float yaw) {
        body.transform().set_position_and_rotation(position, engine::quat_from_euler({0.0f, yaw, 0.0f}));
        // The walker gets the same yaw as the transform, through its own setter.
        if (auto* walker = body.get_component<kit::Walker>()) walker->set_yaw(yaw);
        // Clearing both velocities keeps a moving body from carrying its old motion into the new
        // place.
        if (auto* rb = body.get_component<engine::Rigidbody>()) {
            rb->set_velocity(engine::Vec3(0.0f));
            rb->set_angular_velocity(engine::Vec3(0.0f));
        }
    };
    h.traffic_load = [] {
        GameHooks::TrafficLoad load;
        engine::Runtime* rt = engine::Runtime::current_ptr();
        if (!rt) return load;
        // Unlike first_active(), this also counts traffic on inactive objects, and it sums both
        // scenes.
        for (engine::Scene* s : {&rt->scene(), &rt->persistent_scene()})
            for (auto& o : s->objects())
                if (!o->is_pending_destroy())
                    if (auto* t = o->get_component<kit::RoadTraffic>()) {
                        load.vehicles += t->ai_vehicle_count();
                        load.failed_spawns += t->failed_spawn_count();
                    }
        return load;
    };
    return h;
}

} // namespace app
