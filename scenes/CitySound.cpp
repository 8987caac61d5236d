// The city level's sound wiring and the small behaviours that keep each sound in step with the game.
#include "scenes/CitySound.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/Water_behave.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"
#include "scenes/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace scenes {

using engine::AudioSource;
using engine::GameObject;
using engine::Scene;

namespace {

// Loudness of the sounds, set by ear: the player's engine is the loudest thing on the road; the siren
// carries far down a street yet sits beside the engine from the chase camera; interface sounds are
// clear without being sharp.
constexpr float kPlayerEngine = 0.9f;
// Below the 0.5 threshold in add_engine, so it also selects the shorter hearing range. Raising it
// past 0.5 would make traffic carry 300 m like the player's engine.
constexpr float kTrafficEngine = 0.28f;
constexpr float kSiren = 0.4f;
constexpr float kHose = 0.5f;
constexpr float kSpatter = 0.6f;
constexpr float kFire = 0.8f;
constexpr float kRing = 0.6f;
constexpr float kClick = 0.5f;
// Played through the shared ui source, whose own volume is kClick, so callers pass kChime /
// kClick: 0.7 / 0.5 = 1.4. The jingles are scaled the same way.
constexpr float kChime = 0.7f;
constexpr float kJingle = 0.7f;
constexpr float kMusic = 0.18f;

// Makes a positional loop that stays silent until a behaviour calls play, because play_on_awake is
// off. The returned reference is what the behaviours are wired to.
AudioSource& world_loop(GameObject& g, const std::shared_ptr<engine::AudioClip>& clip, float volume,
                        float min_distance, float max_distance, float rolloff = 1.0f) {
    auto& a = g.add_component<AudioSource>(clip);
    a.loop = true;
    a.play_on_awake = false;
    a.volume = volume;
    a.min_distance = min_distance;
    a.max_distance = max_distance;
    a.rolloff = rolloff;
    return a;
}

// Makes a flat source, heard the same wherever the listener stands, that keeps sounding while the
// listener is paused, so menu clicks and music go on then.
AudioSource& interface_source(GameObject& g, const std::shared_ptr<engine::AudioClip>& clip, float volume) {
    auto& a = g.add_component<AudioSource>(clip);
    a.spatial = false;
    a.ignore_listener_pause = true;
    a.play_on_awake = false;
    a.volume = volume;
    return a;
}

// Spreads traffic engines over a few percent of pitch, the same way on every run.
float detune(int n) {
    // Steps of the golden ratio keep the fractional parts well spread however many cars are made,
    // so neighbours in the sequence differ clearly. Car 1 gives 0.618 and a pitch of about 1.019,
    // car 2 gives 0.236 and about 0.958; the result stays between 0.92 and 1.08.
    float golden = static_cast<float>(n) * 0.61803398875f;
    return 0.92f + 0.16f * (golden - std::floor(golden));
}

void add_engine(GameObject& car, float loudness, float pitch_scale) {
    // The source goes on the car itself so that the note moves with it. Loudness doubles as the
    // test for the player's vehicle: 0.9 gets a 4 m to 300 m range, 0.28 gets 3 m to 120 m.
    auto& src = world_loop(car, sound_bank().engine, loudness, loudness > 0.5f ? 4.0f : 3.0f,
                           loudness > 0.5f ? 300.0f : 120.0f);
    auto& e = car.add_component<EngineSound>();
    e.source = &src;
    e.loudness = loudness;
    e.pitch_scale = pitch_scale;
}

void add_hose(Scene& s, engine::ParticleSystem& jet) {
    GameObject& nozzle = jet.game_object();
    auto& hiss = world_loop(nozzle, sound_bank().hose, kHose, 3.0f, 150.0f);
    // The spatter needs an object of its own because HoseSound moves it to the landing point each
    // frame; on the nozzle, that move would drag the jet along.
    GameObject& landing = s.create("HoseSpatter");
    auto& spatter = world_loop(landing, sound_bank().spatter, kSpatter, 3.0f, 150.0f);
    auto& h = nozzle.add_component<HoseSound>();
    h.jet = &jet;
    h.hiss = &hiss;
    h.spatter = &spatter;
}

void add_fire(engine::ParticleSystem& flames) {
    auto& src = world_loop(flames.game_object(), sound_bank().crackle, kFire, 5.0f, 200.0f);
    auto& f = flames.game_object().add_component<FireSound>();
    f.fire = &flames;
    f.source = &src;
    f.loudness = kFire;
}

} // namespace

float EngineSound::pitch_for(float speed_kmh, float throttle) {
    // The clamp keeps a negative speed from reaching pow with a fractional exponent and stops the
    // rise at 1.3 * 120 = 156 km/h. The exponent lifts the low end: 60 km/h gives about 0.55
    // rather than 0.5, so at half throttle the pitch is 0.7 + 0.83 + 0.125, about 1.66.
    float revs = std::pow(std::clamp(speed_kmh / 120.0f, 0.0f, 1.3f), 0.85f);
    return 0.7f + 1.5f * revs + 0.25f * std::clamp(throttle, 0.0f, 1.0f);
}

void EngineSound::on_enable() {
    // Zero means that no pitch has been set yet. The next update then jumps straight to its target
    // instead of gliding from a value left over from before the object was disabled.
    pitch_ = 0.0f;
}

void EngineSound::update() {
    AudioSource* src = source.get();
    if (!src) return;
    float speed = 0.0f, throttle = 0.0f;
    bool running = true;
    // The traffic adds its driver after the prefab is made, so look again until one is found.
    if (!controller_ && !traffic_) {
        // A vehicle controller takes precedence, and the traffic driver is looked for only without
        // one. Until either is found, speed and throttle stay 0 and the engine idles.
        controller_ = game_object().get_component<kit::VehicleController>();
        if (!controller_) traffic_ = game_object().get_component<kit::TrafficVehicle>();
    }
    if (auto* vc = controller_.get()) {
        running = vc->motor_running();
        speed = vc->speed_kmh();
        // Throttle can be negative, and the engine works as hard either way, so only its size
        // counts.
        throttle = std::fabs(vc->throttle());
    } else if (auto* tv = traffic_.get()) {
        speed = tv->speed * 3.6f;
        // Traffic has no throttle to read, so it is inferred: a car more than 0.5 below its cruise
        // speed is taken to be accelerating and sounds louder and higher.
        throttle = tv->speed < tv->cruise - 0.5f ? 0.6f : 0.2f;
    }
    if (!running) {
        // pitch_ is kept while the motor is off, so after a restart the note glides on from its
        // last value.
        if (src->is_playing()) src->stop();
        return;
    }
    float target = pitch_for(speed, throttle) * pitch_scale;
    // The note follows the revs quickly but not in steps.
    float dt = runtime().time().delta_time;
    // Closes a share of the gap that depends on frame time: at 60 frames per second about 13
    // percent each frame. The cap at 1 makes a frame longer than 0.125 s land on the target
    // instead of overshooting it.
    pitch_ = pitch_ <= 0.0f ? target : pitch_ + (target - pitch_) * std::min(1.0f, dt * 8.0f);
    src->pitch = pitch_;
    src->volume = loudness * (0.55f + 0.45f * std::clamp(throttle, 0.0f, 1.0f));
    // A paused source is left alone, since starting it here would undo the pause on the next
    // frame.
    if (!src->is_playing() && !src->is_paused()) src->play();
}

void HoseSound::update() {
    engine::ParticleSystem* p = jet.get();
    AudioSource* h = hiss.get();
    AudioSource* sp = spatter.get();
    // A missing jet counts as off, so the hiss still gets stopped below.
    bool on = p && p->is_playing();
    if (h) {
        if (on && !h->is_playing() && !h->is_paused()) h->play();
        if (!on && h->is_playing()) h->stop();
    }
    if (!sp || !p) return;
    double now = runtime().time().time;
    // Droplets arrive one by one, so a hit counts for 0.3 s to stop the spatter from stuttering
    // between them. The negative start value of last_hit_ means that nothing has been hit yet.
    bool landing = on && last_hit_ >= 0.0 && now - last_hit_ < 0.3;
    if (landing) {
        // The water lands around the front of the jet: its particle farthest from the nozzle.
        engine::Vec3 nozzle = transform().position(), far = nozzle;
        // Starting below zero lets even a particle right at the nozzle be chosen. With no
        // particles at all, far stays at the nozzle. Squared distances are enough for finding the
        // largest.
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
    // The largest budget seen so far stands for the full fire, so this must come before share is
    // worked out. A fire that drops from 200 to 50 has a share of 0.25 and plays at 0.25 + 0.1875,
    // about 44 percent of its loudness.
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
    // Records which diamonds are visible at the start. The chime needs a change from shown to
    // hidden, so those that begin hidden make no sound.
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
    // The second bound covers diamonds added after start, which have no recorded state.
    for (std::size_t i = 0; i < diamonds.size() && i < diamond_shown_.size(); ++i) {
        GameObject* d = diamonds[i].get();
        bool shown = d && d->active_in_hierarchy();
        // The test on d limits the chime to a diamond that still exists and was switched off; an
        // empty reference stays quiet.
        if (diamond_shown_[i] && !shown && d && u) u->play_one_shot(sound_bank().chime, kChime / kClick);
        diamond_shown_[i] = shown;
    }
    GameObject* result = calls ? calls->MissionComplete_panel.get() : nullptr;
    bool shown = result && result->active_in_hierarchy();
    if (shown && !result_shown_ && u) {
        // calls cannot be null here, because shown is true only when the panel was reached through
        // it.
        GameObject* happy = calls->Smily_face.get();
        bool won = happy && happy->active_self();
        u->play_one_shot(won ? sound_bank().success : sound_bank().failure, kJingle / kClick);
    }
    // Stored on every pass, so the jingle plays once per opening and closing the panel readies it
    // for the next result.
    result_shown_ = shown;
}

void add_city_sound(Scene& s) {
    const SoundBank& bank = sound_bank();

    // The stored switches, until the HUD takes them over: "AudioActive" 1 silences everything, and
    // "MusicActive" 1 mutes the music.
    engine::AudioListener::set_volume(game::Prefs::get_int(game::Prefs::kAudioActive) == 0 ? 1.0f : 0.0f);

    GameObject& cues_obj = s.create("CitySounds");
    auto& ui = interface_source(cues_obj, bank.click, kClick);
    GameObject& ring_obj = s.create("CallRing", cues_obj);
    auto& ring = interface_source(ring_obj, bank.ring, kRing);
    ring.loop = true;
    GameObject& music_obj = s.create("LevelMusic", cues_obj);
    auto& music = interface_source(music_obj, bank.music, kMusic);
    music.loop = true;
    music.play_on_awake = true;
    // Muting, unlike not starting, leaves the loop running, so the music can come back just by
    // clearing the flag.
    music.mute = game::Prefs::get_int(game::Prefs::kMusicActive) != 0;
    // The pause menu's music switch mutes this loop.
    if (auto* hud = s.find_object_of_type<game::GameUI>(true)) hud->sounds.music = &music;
    auto& cues = cues_obj.add_component<CityCues>();
    cues.ui = &ui;
    cues.ring = &ring;

    // A copy of the object list is walked because add_hose creates objects in the scene, which
    // could change the list under the loop.
    std::vector<GameObject*> objects;
    for (auto& o : s.objects())
        objects.push_back(o.get());
    // One count shared by all the wrapped prefabs, so the detuning goes on from car to car across
    // the different kinds. It is held by shared_ptr because the prefabs outlive this function.
    auto traffic_n = std::make_shared<int>(0);
    for (GameObject* g : objects) {
        if (g->get_component<kit::VehicleController>()) add_engine(*g, kPlayerEngine, 1.0f);
        if (auto* cannon = g->get_component<kit::WaterCannon>())
            if (auto* jet = cannon->game_object().get_component<engine::ParticleSystem>()) add_hose(s, *jet);
        if (auto* water = g->get_component<game::Water_behave>()) water->water_sound = bank.splash;
        if (g->name().rfind("Diamond_", 0) == 0) cues.diamonds.push_back(g);
        if (auto* b = g->get_component<engine::Button>()) {
            engine::Ref<AudioSource> click(&ui);
            b->add_listener([click] {
                if (AudioSource* a = click.get()) a->play_one_shot(sound_bank().click);
            });
        }
        if (auto* t = g->get_component<engine::Toggle>()) {
            engine::Ref<AudioSource> click(&ui);
            t->add_listener([click](bool) {
                if (AudioSource* a = click.get()) a->play_one_shot(sound_bank().click);
            });
        }
        if (auto* traffic = g->get_component<kit::RoadTraffic>()) {
            for (engine::Prefab& prefab : traffic->vehicle_prefabs) {
                // inner holds a copy of the old prefab, taken before the assignment, so the new
                // one calls the old and not itself. Wiring the same scene twice would nest the
                // wrappers and give each car two engines.
                prefab = [inner = prefab, traffic_n](Scene& sc) -> GameObject& {
                    GameObject& car = inner(sc);
                    add_engine(car, kTrafficEngine, detune(++*traffic_n));
                    return car;
                };
            }
        }
    }

    if (auto* gm = s.find_object_of_type<game::GameManager>(true)) {
        if (AudioSource* siren = gm->Police_SOund.get()) {
            siren->clip = bank.siren;
            siren->loop = true;
            siren->volume = kSiren;
            // Full within 6 m and a slow fall beyond: the street hears it from far off, while from the chase
            // camera it sits about level with the engine under throttle.
            siren->min_distance = 6.0f;
            siren->max_distance = 400.0f;
            siren->rolloff = 0.35f;
        }
    }
    if (auto* calls = s.find_object_of_type<game::CALLSYSTEM>(true)) {
        for (auto& job : calls->Fire_missions)
            for (auto& f : job.Fires_is_mission)
                if (engine::ParticleSystem* p = f.get()) add_fire(*p);
    }
}

} // namespace scenes
