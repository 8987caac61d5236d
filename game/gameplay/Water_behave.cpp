// The water hazard's splash, black screen, blinking wait and respawn.
#include "game/gameplay/Water_behave.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/GameManager.h"
#include "kit/FollowCamera.h"
#include "kit/VehicleController.h"

namespace game {

namespace {

// Runs a player's plunge as a chain of timers that ends in a respawn. The trigger handler spawns
// the effects, hides the view and schedules Off_splash and Off_split; Off_split schedules ReSpawn,
// and ReSpawn only opens a timed wait that update watches before calling blackscreenoff. These
// steps share respawn_at_mission, Loading_text and waitTime. With xtime at 3, the screen lifts
// about 4.75 s after the entry: 0.75 + 1 + 3.
void enable_follow_camera(const engine::Ref<engine::GameObject>& camera, bool on) {
    if (auto* g = camera.get())
        if (auto* cam = g->get_component<kit::FollowCamera>()) cam->set_enabled(on);
}

float now() {
    return static_cast<float>(engine::Runtime::current().time().time);
}

} // namespace

void Water_behave::start() {
    if (GameManager* gm = GameManager::Instance.get()) Player = gm->Current_Player;
    set_active(blackScreen, false);
    waitTime = now();
    respawn_at_mission = false;
}

void Water_behave::on_trigger_enter(engine::Collider& other) {
    if (other.game_object().tag() != "Player") return;
    // A splash still showing means the player is already going under.
    if (splash_obj) return;

    if (engine::GameObject* cam = camera.get())
        if (auto* source = cam->get_component<engine::AudioSource>())
            if (water_sound) source->play_one_shot(water_sound, 0.7f);

    const engine::Vec3 at = other.transform().position();
    const engine::Quat none{1.0f, 0.0f, 0.0f, 0.0f};
    if (splash) splash_obj = &scene().instantiate(splash, at, none);
    // Emptied first so that, with no split prefab, an empty entry is queued and each Off_split
    // still has one entry to pop.
    slpit_obj.reset();
    if (split) slpit_obj = &scene().instantiate(split, at, none);
    splits_out_.push_back(slpit_obj);

    // The vehicle captured on the first frame is the one slowed, even after a switch.
    VehicleHold::add_drag(Player.get(), 10.0f);
    enable_follow_camera(camera, false);
    if (auto* controller = other.transform().root().game_object().get_component<kit::VehicleController>())
        controller->kill_motor();
    set_active(blackScreen, true);

    invoke(&Water_behave::Off_splash, 0.5f);
    invoke(&Water_behave::Off_split, 0.75f);
    respawn_at_mission = true;
}

void Water_behave::Off_splash() {
    if (engine::GameObject* g = splash_obj.get()) scene().destroy(*g);
}

void Water_behave::Off_split() {
    engine::Ref<engine::GameObject> oldest = slpit_obj;
    if (!splits_out_.empty()) {
        oldest = splits_out_.front();
        splits_out_.pop_front();
    }
    if (engine::GameObject* g = oldest.get()) scene().destroy(*g);
    invoke(&Water_behave::ReSpawn, 1.0f);
}

void Water_behave::ReSpawn() {
    // One wait per flag: entries at 0 s and 0.6 s bring ReSpawn at 1.75 s and 2.35 s, and the
    // second finds the flag cleared, so it doesn't push the deadline back.
    if (!respawn_at_mission) return;
    respawn_at_mission = false;
    Loading_text = true;
    waitTime = now() + xtime;
}

void Water_behave::update() {
    if (!Loading_text) return;
    const float t = now();
    if (t < waitTime) {
        // Green to white and back, a full blink every 2 seconds of game time.
        if (auto* text = LoadingText.get())
            text->color =
                engine::lerp(engine::Color::green(), engine::Color::white(), engine::ping_pong(t, 1.0f));
    } else {
        // Cleared before the call so that blackscreenoff runs once per wait and not on every later
        // frame.
        Loading_text = false;
        blackscreenoff();
    }
}

void Water_behave::blackscreenoff() {
    // The respawn is called while the screen is still black and the follow camera still off; both
    // are restored only afterwards.
    if (GameManager* gm = GameManager::Instance.get()) gm->Respwan();
    enable_follow_camera(camera, true);
    set_active(blackScreen, false);
}

} // namespace game
