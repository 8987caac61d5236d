// Keyboard controls, camera keeping and minimap markers of the city level.
#include "game/missions/CityBehaviours.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/TaskGate.h"
#include "kit/FollowCamera.h"
#include "kit/Minimap.h"
#include "kit/TextAnimation.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

using namespace engine;

void CityControls::update() {
    Input& in = runtime().input();
    const Bindings& keys = runtime().bindings();
    game::GameManager* gm = game::GameManager::Instance.get();
    if (!gm) return;
    game::VehicleManager* vm = gm->Vehicle_instance.get();
    Transform* car = gm->Current_Player.get();

    if (car && vm && gm->PlayerIsInCar) {
        auto on = [&](Action a) { return keys.held(in, a) ? 1.0f : 0.0f; };
        float throttle = on(Action::Throttle) - on(Action::Reverse);
        float steer = on(Action::SteerRight) - on(Action::SteerLeft);
        // A gamepad adds its triggers and left stick; the brake trigger backs up as S does.
        throttle = std::clamp(throttle + in.axis(axes::kThrottle) - in.axis(axes::kBrake), -1.0f, 1.0f);
        steer = std::clamp(steer + in.axis(axes::kSteer), -1.0f, 1.0f);
        bool handbrake = keys.held(in, Action::Handbrake);
        bool any = throttle != 0.0f || steer != 0.0f || handbrake;
        // Only touch the controls while keys are in play, so scripted driving is left alone.
        if (any || driving_keys_)
            if (auto* vc = car->game_object().get_component<kit::VehicleController>())
                vc->set_input(throttle, steer, 0.0f, handbrake);
        driving_keys_ = any;

        if (cannon_car_.get() != car) {
            cannon_car_ = car;
            cannon_ = car->game_object().get_component_in_children<kit::WaterCannon>();
        }
        if (auto* cannon = cannon_.get(); cannon && cannon->game_object().active_in_hierarchy()) {
            float turn = on(Action::CannonRight) - on(Action::CannonLeft);
            float tilt = on(Action::CannonUp) - on(Action::CannonDown);
            turn = std::clamp(turn + in.axis(axes::kAimTurn), -1.0f, 1.0f);
            tilt = std::clamp(tilt + in.axis(axes::kAimTilt), -1.0f, 1.0f);
            if (turn != 0.0f || tilt != 0.0f)
                cannon->set_turn_input(turn, tilt);
            else if (aiming_ || keys.up(in, Action::CannonLeft) || keys.up(in, Action::CannonRight) ||
                     keys.up(in, Action::CannonUp) || keys.up(in, Action::CannonDown))
                cannon->set_turn_input(0.0f, 0.0f);
            aiming_ = turn != 0.0f || tilt != 0.0f;
        }
    }
    // The on-screen buttons answer their own keys (RunButton): water, siren, reset, get in and out, the
    // call's answers and pause. On foot there is no pause button, so P (and leaving the window) is answered
    // here; where the button took it, the key is gone from this frame. A level without the HUD's pause menu
    // uses the plain panel. The pause menu itself closes on P (it has the keys while it is up).
    if (keys.down(in, Action::Pause) && runtime().time().time_scale > 0.0f) {
        if (game::GameUI* ui = game::GameUI::manage.get())
            ui->PauseGame();
        else
            gm->PauseActive();
    }
}

void CameraKeeper::late_update() {
    kit::FollowCamera* cam = follow.get();
    game::GameManager* gm = game::GameManager::Instance.get();
    if (!cam || !gm) return;
    Transform* car = gm->Current_Player.get();
    if (car && cam->target.get() != car) {
        cam->target = car;
        if (cam->is_live()) cam->snap();
    }
    GameObject* w = walker.get();
    bool on_foot = w && w->active_in_hierarchy();
    if (!on_foot && !cam->game_object().active_self() && car) {
        bool other_camera = false;
        for (auto& obj : scene().objects())
            if (auto* c = obj->get_component<Camera>(); c && c->is_live()) other_camera = true;
        if (!other_camera) cam->game_object().set_active(true);
    }
}

void Speedometer::update() {
    Text* text = label.get();
    game::GameManager* gm = game::GameManager::Instance.get();
    if (!text || !gm) return;
    Transform* car = gm->Current_Player.get();
    auto* vc = car ? car->game_object().get_component<kit::VehicleController>() : nullptr;
    int kmh = vc ? int(std::lround(vc->speed_kmh())) : 0;
    if (kmh == shown_) return; // only rewrite the label when the number changes
    shown_ = kmh;
    text->text = std::to_string(kmh) + " km/h";
}

void HintUntil::update() {
    GameObject* other = shown.get();
    if ((other && other->active_in_hierarchy()) || TaskGate::story_busy()) game_object().set_active(false);
}

void RingHint::update() {
    GameObject* h = hint.get();
    if (!h) return;
    const bool want = TaskGate::rings_open() && !TaskGate::story_busy();
    if (h->active_self() != want) h->set_active(want);
}

void TitleHeading::update() {
    GameObject* h = heading.get();
    if (!h) return;
    const kit::TextAnimation* t = title.get();
    const bool want = !t || !t->is_playing() || t->phase() == kit::TextAnimation::Phase::Fade;
    if (h->active_self() != want) h->set_active(want);
}

void SiteMarkers::update() {
    kit::Minimap* map = minimap.get();
    if (!map) return;
    map->markers.clear();
    for (auto& s : sites)
        if (GameObject* g = s.get(); g && g->active_in_hierarchy())
            map->markers.push_back(g->transform().position());
}

} // namespace game
