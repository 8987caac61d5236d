// The full-screen city map: the map button (its key, M, through the controls table) or a tap on the
// minimap opens it. The game stands still
// while it is up; its camera looks down on the whole city with the player, the job sites, the mission
// rings and the refuelling point marked and the route to the HUD arrow's target drawn along the roads.
// One finger drags it, two pan, pinch and twist it (the touch camera); a tap on a marker sets the route
// there. M, Escape, the back button or its close button shut it and the game goes on.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Messages.h"
#include "engine/core/Object.h"

#include <string_view>
#include <vector>

namespace engine {
class Camera;
class GameObject;
} // namespace engine
namespace kit {
class Minimap;
}

namespace game {

class MapPick;

class MapScreen : public engine::Behaviour {
  public:
    static engine::Ref<MapScreen> Instance; // the map of the running level

    engine::Ref<engine::GameObject> panel; // "CityMap", with its camera, markers and route below it
    engine::Ref<engine::Camera> mapCamera; // "MapCamera"
    engine::Ref<kit::Minimap> minimap;     // whose route the map draws
    // Behaviours that stand down while the map is up (the chase camera, whose wheel would zoom it).
    std::vector<engine::Ref<engine::Behaviour>> standDown;
    std::vector<engine::Ref<engine::GameObject>> routeBars; // flat bars laid along the route, a pool
    std::vector<engine::Ref<MapPick>> picks;
    engine::Vec3 homePosition{0.0f, 130.0f, -10.0f}; // where the camera opens: over the whole city
    float homeSize = 240.0f;
    float routeHeight = 3.0f; // above the roads, under the markers

    bool is_open() const;
    void Open();
    void Close();
    void Toggle();

    void awake() override;
    void start() override;
    void update() override;

  private:
    void draw_route();
    struct Hidden {
        engine::Ref<engine::GameObject> object;
    };
    std::vector<Hidden> hidden_; // the UI the map covers, switched off while it is up
    std::vector<engine::Ref<engine::Camera>> cameras_off_;
    std::vector<engine::Ref<engine::Behaviour>> stood_down_;
    std::vector<engine::Vec3> drawn_route_;
};

// On the minimap, beside its touch dispatcher: a tap on the minimap ("OnTouchBegan") opens the map.
class MapOpener : public engine::Component, public engine::MessageReceiver {
  public:
    bool on_message(std::string_view message) override;
};

} // namespace game
