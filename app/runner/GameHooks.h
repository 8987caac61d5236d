// What the headless runner needs to know about the game to drive it: which body the player controls and how
// to steer, place and spray with it. The runner itself only knows the runtime and the UI model.
#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class GameObject;
}

namespace app {

struct GameHooks {
    // The vehicle the player drives now, or null.
    std::function<engine::GameObject*()> current_vehicle;
    // The walking character, or null.
    std::function<engine::GameObject*()> walker;
    // True while the player walks rather than drives.
    std::function<bool()> on_foot;
    // Holds driver inputs on a vehicle (throttle, steer -1..1, brake 0..1); false when it cannot be driven.
    std::function<bool(engine::GameObject& vehicle, float throttle, float steer, float brake)> drive;
    // Puts a vehicle or the walker at a world position facing a yaw in degrees, at rest.
    std::function<void(engine::GameObject& body, const engine::Vec3& position, float yaw_degrees)> place;
    // Turns the water jet on or off as its button does. Runs inside a frame; returns an error text or "".
    std::function<std::string(bool on)> spray;
    // The road traffic's load: vehicles driving, and spawn requests that found no free spot so far.
    struct TrafficLoad {
        int vehicles = 0;
        int failed_spawns = 0;
    };
    std::function<TrafficLoad()> traffic_load;

    // Where goto puts `body` for a target at `centre`: a road point at `distance` from it, the one nearest
    // `preferred`, at the body's resting height; nothing when the scene has no roads.
    std::function<std::optional<engine::Vec3>(engine::GameObject& body, const engine::Vec3& centre,
                                              float distance, const engine::Vec3& preferred)>
        road_point;
    // Keeps the current vehicle's water cannon turned towards `target` every frame (null: stop). Returns an
    // error text or "".
    std::function<std::string(engine::GameObject* target)> aim;
    // Lane driving of the current vehicle: cruising the streets on or off.
    std::function<std::string(bool on)> cruise;
    // Starts driving by road to `target`, to stop there; route_arrived tells when it has.
    std::function<std::string(engine::GameObject& target)> route;
    std::function<bool()> route_arrived;
};

// Hooks that need nothing but the UI model: spraying through the jet's buttons. The rest stay empty, so
// drive and goto fail with a clear message.
GameHooks ui_game_hooks();

// Names of the water jet's buttons.
inline constexpr const char* kSprayOnButton = "WaterSpray_ON";
inline constexpr const char* kSprayOffButton = "Water_Spray_OFF";

} // namespace app
