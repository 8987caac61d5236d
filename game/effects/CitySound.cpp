// The small behaviours that keep each of the city's sounds in step with the game.
#include "game/effects/CitySound.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/SoundBank.h"
#include "game/gameplay/Water_behave.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace game {

using engine::AudioSource;
using engine::GameObject;
using engine::Scene;

// At 60 km/h and full throttle, 0.5 to the power 0.85 is about 0.55, giving 0.7 + 0.83 + 0.25 =
// 1.78. The lower clamp keeps a negative speed out of pow, and speeds above 156 km/h raise the
// pitch no further.
float EngineSound::pitch_for(float speed_kmh, float throttle) {
    float revs = std::pow(std::clamp(speed_kmh / 120.0f, 0.0f, 1.3f), 0.85f);
    return 0.7f + 1.5f * revs + 0.25f * std::clamp(throttle, 0.0f, 1.0f);
}

void EngineSound::on_enable() {
    // Zero marks "no note yet", which makes update take its target pitch directly instead of
    // gliding to it.
    pitch_ = 0.0f;
}

void EngineSound::update() {
    AudioSource* src = source.get();
    if (!src) return;
    float speed = 0.0f, throttle = 0.0f;
    // With neither component found these defaults stand, so the engine idles instead of falling
    // silent.
    bool running = true;
    // The traffic adds its driver after the prefab is made, so look again until one is found.
    if (!controller_ && !traffic_) {
        controller_ = game_object().get_component<kit::VehicleController>();
        if (!controller_) traffic_ = game_object().get_component<kit::TrafficVehicle>();
    }
    if (auto* vc = controller_.get()) {
        running = vc->motor_running();
        speed = vc->speed_kmh();
        throttle = std::fabs(vc->throttle());
    } else if (auto* tv = traffic_.get()) {
        speed = tv->speed * 3.6f;
        // Traffic has no throttle to read, so being more than 0.5 below cruise speed counts as
        // accelerating.
        throttle = tv->speed < tv->cruise - 0.5f ? 0.6f : 0.2f;
    }
    if (!running) {
        if (src->is_playing()) src->stop();
        return;
    }
    float target = pitch_for(speed, throttle) * pitch_scale;
    // The note follows the revs quickly but not in steps.
    float dt = runtime().time().delta_time;
    // The step closes a share of the gap, 16% for a 0.02 s frame. The cap at 1 keeps frames longer
    // than 0.125 s from overshooting the target.
    pitch_ = pitch_ <= 0.0f ? target : pitch_ + (target - pitch_) * std::min(1.0f, dt * 8.0f);
    src->pitch = pitch_;
    src->volume = loudness * (0.55f + 0.45f * std::clamp(throttle, 0.0f, 1.0f));
    // A paused source is left alone, so this does not restart a sound that something else has
    // paused.
    if (!src->is_playing() && !src->is_paused()) src->play();
}

void HoseSound::update() {
    engine::ParticleSystem* p = jet.get();
    AudioSource* h = hiss.get();
    AudioSource* sp = spatter.get();
    bool on = p && p->is_playing();
    if (h) {
        if (on && !h->is_playing() && !h->is_paused()) h->play();
        if (!on && h->is_playing()) h->stop();
    }
    if (!sp || !p) return;
    double now = runtime().time().time;
    // Collisions need not arrive every frame, so a hit counts for 0.3 s and the spatter does not
    // stutter. The negative start value means no hit yet.
    bool landing = on && last_hit_ >= 0.0 && now - last_hit_ < 0.3;
    if (landing) {
        // The water lands around the front of the jet: its particle farthest from the nozzle.
        engine::Vec3 nozzle = transform().position(), far = nozzle;
        // Starting below zero lets even a particle right at the nozzle be chosen; with no
        // particles the spatter plays at the nozzle.
        float best = -1.0f;
        for (const engine::Particle& q : p->particles()) {
            engine::Vec3 d = q.position - nozzle;
            float dd = d.x * d.x + d.y * d.y + d.z * d.z;
            if (dd > best) {
                best = dd;
                far = q.position;
            }
        }
        sp->transform().set_position(far);
        if (!sp->is_playing() && !sp->is_paused()) sp->play();
    } else if (sp->is_playing()) {
        sp->stop();
    }
}

void HoseSound::on_particle_collision(GameObject& /*other*/) {
    last_hit_ = runtime().time().time;
}

void FireSound::update() {
    engine::ParticleSystem* p = fire.get();
    AudioSource* src = source.get();
    if (!p || !src) return;
    int budget = p->max_particles();
    // The largest budget seen so far stands for the full fire, so share never exceeds 1. A fire
    // cut from 200 to 50 has share 0.25 and plays at 0.44 of loudness.
    full_budget_ = std::max(full_budget_, budget);
    if (budget <= 0 || !p->is_playing()) {
        if (src->is_playing()) src->stop();
        return;
    }
    float share = full_budget_ > 0 ? static_cast<float>(budget) / full_budget_ : 1.0f;
    src->volume = loudness * (0.25f + 0.75f * share);
    if (!src->is_playing() && !src->is_paused()) src->play();
}

void CityCues::start() {
    // Recording the opening state keeps diamonds that are already hidden from chiming on the first
    // frame.
    diamond_shown_.clear();
    for (auto& d : diamonds)
        diamond_shown_.push_back(d && d->active_in_hierarchy());
}

void CityCues::late_update() {
    game::CALLSYSTEM* calls = game::CALLSYSTEM::Instance_CallingSystem.get();
    if (AudioSource* r = ring.get()) {
        GameObject* panel = calls ? calls->CallUI_Object.get() : nullptr;
        bool ringing = panel && panel->active_in_hierarchy();
        if (ringing && !r->is_playing()) r->play();
        if (!ringing && r->is_playing()) r->stop();
    }
    AudioSource* u = ui.get();
    // Both sizes bound the loop, because a diamond added after start has no remembered state.
    for (std::size_t i = 0; i < diamonds.size() && i < diamond_shown_.size(); ++i) {
        GameObject* d = diamonds[i].get();
        bool shown = d && d->active_in_hierarchy();
        // Only the change from shown to hidden chimes, including when a parent is hidden; an empty
        // handle stays silent. The volume is relative to the click level: 0.7 / 0.5 = 1.4.
        if (diamond_shown_[i] && !shown && d && u)
            u->play_one_shot(sound_bank().chime, city_volume::kChime / city_volume::kClick);
        diamond_shown_[i] = shown;
    }
    GameObject* result = calls ? calls->MissionComplete_panel.get() : nullptr;
    bool shown = result && result->active_in_hierarchy();
    if (shown && !result_shown_ && u) {
        // A shown panel implies that calls is not null, so it can be dereferenced here.
        GameObject* happy = calls->Smily_face.get();
        bool won = happy && happy->active_self();
        u->play_one_shot(won ? sound_bank().success : sound_bank().failure,
                         city_volume::kJingle / city_volume::kClick);
    }
    // Remembering the state limits the jingle to one per opening; closing the panel arms it again.
    result_shown_ = shown;
}

} // namespace game
