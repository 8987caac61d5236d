// Turns the pivot towards the target each frame and copies its heading to the HUD arrow.
#include "game/missions/Mission2DArrowDirection.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"

#include <cmath>
#include <string>

namespace game {

// Each frame this reads the target that MissionArrowTarget sets, writes the player's distance to
// it, turns the pivot to face it and passes the pivot's yaw on to the arrow image, doing nothing
// while there is no target.
engine::Ref<Mission2DArrowDirection> Mission2DArrowDirection::Instance;

std::string Mission2DArrowDirection::distance_text(float metres) {
    return std::to_string(static_cast<long long>(std::trunc(metres))) + "m";
}

void Mission2DArrowDirection::awake() {
    Instance = engine::Ref<Mission2DArrowDirection>(this);
}

void Mission2DArrowDirection::update() {
    engine::Transform* goal = target.get();
    if (!goal) return;
    if (engine::Text* label = DistanceText.get()) {
        GameManager* gm = GameManager::Instance.get();
        engine::Transform* player = gm ? gm->Current_Player.get() : nullptr;
        if (player) label->text = distance_text(glm::length(goal->position() - player->position()));
    }
    engine::Transform* pivot = CharacterCamPositionPoint.get();
    if (!pivot) return;
    pivot->look_at(goal->position());
    // The local yaw is relative to the pivot's parent, the player's vehicle, so it gives the
    // bearing as seen from there.
    float y = pivot->local_euler_angles().y;
    // Wraps the angle into 0 to 360: -90 becomes 270.
    y = y - std::floor(y / 360.0f) * 360.0f;
    if (engine::Transform* arrow = Arrow.get()) arrow->set_local_euler_angles({0.0f, 0.0f, y});
}

} // namespace game
