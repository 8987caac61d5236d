// A tap on a map marker sets the route there.
#include "game/camera/MapPick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/missions/MissionArrowTarget.h"

namespace game {

bool MapPick::on_message(std::string_view message) {
    if (message != "OnTouchBegan3D") return false;
    if (engine::Transform* t = place.get()) {
        MissionArrowTarget::set_waypoint(t);
        engine::log("route to " + t->game_object().name());
    }
    return true;
}

} // namespace game
