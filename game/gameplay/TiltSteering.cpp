// Mouse steering for the "Accel" control mode.
#include "game/gameplay/TiltSteering.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "kit/VehicleController.h"

namespace game {

using namespace engine;

void TiltSteering::start() {
    accel_ = game::Prefs::get_string(game::Prefs::kControlMode) == "Accel";
    const float s = game::Prefs::get_float(game::Prefs::kSensitivity);
    sensitivity_ = s > 0.0f ? s : 1.0f;
}

void TiltSteering::late_update() {
    if (!accel_) return;
    Input& in = runtime().input();
    if (in.pointer_delta() != Vec2(0.0f)) pointer_seen_ = true;
    if (!pointer_seen_) return; // no mouse yet: leave the vehicle as it is
    game::GameManager* gm = game::GameManager::Instance.get();
    Transform* car = gm ? gm->Current_Player.get() : nullptr;
    if (!car || !gm->PlayerIsInCar || runtime().time().time_scale <= 0.0f) return;
    auto* vc = car->game_object().get_component<kit::VehicleController>();
    if (!vc) return;
    // Half the window's width either side of the centre is a full turn at sensitivity 1.
    const float half = UiRect::kReferenceWidth * 0.5f;
    const float steer = clamp((in.pointer_position().x - half) / half * 1.6f * sensitivity_, -1.0f, 1.0f);
    vc->set_input(vc->throttle(), steer, vc->brake(), in.get_key(Key::Space));
}

} // namespace game
