// The city level's sound and rumble, wired onto the built level: every motor gets its engine note, the
// hose and the fires their loops, the panels their clicks and cues, the player's vehicle its pad rumble.
#include "scenes/CityAudio.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/effects/CitySound.h"
#include "game/effects/FlashCamera.h"
#include "game/gameplay/CityRumble.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/SoundBank.h"
#include "game/gameplay/Water_behave.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"

#include <cmath>
#include <memory>
#include <vector>

namespace scenes {

using engine::AudioSource;
using engine::GameObject;
using engine::Scene;

namespace {

// A looping source placed in the world that stays silent until something starts it. The callers
// below hand its address to a sound behaviour on the same or a related object.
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

// A source heard at the same level wherever the listener is, and exempt from the listener's pause
// so that menus can still sound while the game is paused.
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
    // The fractional part of n times the golden ratio scatters neighbouring numbers, giving a
    // scale from 0.92 to just under 1.08. For n = 1 the fraction is 0.618 and the result about
    // 1.019; for n = 2 it is 0.236 and about 0.958.
    float golden = static_cast<float>(n) * 0.61803398875f;
    return 0.92f + 0.16f * (golden - std::floor(golden));
}

// Loudness also picks the reach: above 0.5 the engine is full within 4 m and carries to 300 m,
// otherwise 3 m and 120 m. At exactly 0.5 the shorter pair applies.
void add_engine(GameObject& car, float loudness, float pitch_scale) {
    auto& src = world_loop(car, game::sound_bank().engine, loudness, loudness > 0.5f ? 4.0f : 3.0f,
                           loudness > 0.5f ? 300.0f : 120.0f);
    auto& e = car.add_component<game::EngineSound>();
    e.source = &src;
    e.loudness = loudness;
    e.pitch_scale = pitch_scale;
}

// Uses two sources because the hose is heard in two places: the hiss sits on the nozzle, and the
// spatter on an object of its own with no parent, so it is not carried along by the nozzle.
void add_hose(Scene& s, engine::ParticleSystem& jet) {
    GameObject& nozzle = jet.game_object();
    auto& hiss = world_loop(nozzle, game::sound_bank().hose, game::city_volume::kHose, 3.0f, 150.0f);
    GameObject& landing = s.create("HoseSpatter");
    auto& spatter =
        world_loop(landing, game::sound_bank().spatter, game::city_volume::kSpatter, 3.0f, 150.0f);
    auto& h = nozzle.add_component<game::HoseSound>();
    h.jet = &jet;
    h.hiss = &hiss;
    h.spatter = &spatter;
}

// The flames' own object carries both source and behaviour, so the crackle comes from where the
// fire burns.
void add_fire(engine::ParticleSystem& flames) {
    auto& src =
        world_loop(flames.game_object(), game::sound_bank().crackle, game::city_volume::kFire, 5.0f, 200.0f);
    auto& f = flames.game_object().add_component<game::FireSound>();
    f.fire = &flames;
    f.source = &src;
    f.loudness = game::city_volume::kFire;
}

} // namespace

// Finds what to dress by component, name or type, and passes over what is absent. Call it once per
// level: a second call would add further engine sources and click listeners and wrap the traffic
// prefabs again.
void add_city_sound(Scene& s) {
    const game::SoundBank& bank = game::sound_bank();

    // The stored switches, until the HUD takes them over: "AudioActive" 1 silences everything, and
    // "MusicActive" 1 mutes the music.
    engine::AudioListener::set_volume(game::Prefs::get_int(game::Prefs::kAudioActive) == 0 ? 1.0f : 0.0f);

    GameObject& cues_obj = s.create("CitySounds");
    // This one source plays the clicks of all buttons and toggles as one-shots, so they can share
    // it without replacing its clip.
    auto& ui = interface_source(cues_obj, bank.click, game::city_volume::kClick);
    GameObject& ring_obj = s.create("CallRing", cues_obj);
    auto& ring = interface_source(ring_obj, bank.ring, game::city_volume::kRing);
    // Loops but does not start by itself; the cues behaviour receives it below.
    ring.loop = true;
    GameObject& music_obj = s.create("LevelMusic", cues_obj);
    auto& music = interface_source(music_obj, bank.music, game::city_volume::kMusic);
    music.loop = true;
    music.channel = engine::SoundChannel::Music;
    // Overrides the false set by interface_source, so the music starts with the level.
    music.play_on_awake = true;
    // A stored "off" mutes the loop rather than leaving it unstarted, so clearing the mute is
    // enough to bring the music back.
    music.mute = game::Prefs::get_int(game::Prefs::kMusicActive) != 0;
    // The pause menu's music switch mutes this loop.
    if (auto* hud = s.find_object_of_type<game::GameUI>(true)) hud->sounds.music = &music;
    auto& cues = cues_obj.add_component<game::CityCues>();
    cues.ui = &ui;
    cues.ring = &ring;

    // Works from a copy of the list because add_hose creates an object during the loop, and
    // growing the scene's own list while walking it could invalidate the iteration.
    std::vector<GameObject*> objects;
    for (auto& o : s.objects())
        objects.push_back(o.get());
    // Shared by the prefab wrappers below, which outlive this function, so cars are numbered in
    // one sequence across all prefabs.
    auto traffic_n = std::make_shared<int>(0);
    for (GameObject* g : objects) {
        if (g->get_component<kit::VehicleController>())
            add_engine(*g, game::city_volume::kPlayerEngine, 1.0f);
        // The hose is added only where the cannon and a particle system sit on the same object.
        if (auto* cannon = g->get_component<kit::WaterCannon>())
            if (auto* jet = cannon->game_object().get_component<engine::ParticleSystem>()) add_hose(s, *jet);
        if (auto* water = g->get_component<game::Water_behave>()) water->water_sound = bank.splash;
        // rfind from position 0 is a prefix test: "Diamond_4" matches, "BigDiamond_4" does not.
        if (g->name().rfind("Diamond_", 0) == 0) cues.diamonds.push_back(g);
        if (auto* b = g->get_component<engine::Button>()) {
            // Held as a Ref and checked at each click, since the listener may still be called
            // after the source is gone.
            engine::Ref<AudioSource> click(&ui);
            b->add_listener([click] {
                if (AudioSource* a = click.get()) a->play_one_shot(game::sound_bank().click);
            });
        }
        if (auto* t = g->get_component<engine::Toggle>()) {
            engine::Ref<AudioSource> click(&ui);
            t->add_listener([click](bool) {
                if (AudioSource* a = click.get()) a->play_one_shot(game::sound_bank().click);
            });
        }
        if (auto* traffic = g->get_component<kit::RoadTraffic>()) {
            for (engine::Prefab& prefab : traffic->vehicle_prefabs) {
                // Replaces the prefab in place with one that builds the car and then fits its
                // engine. `inner` must be a copy of the old prefab; a reference would make the
                // wrapper call itself. The counter rises before use, so the first car gets
                // detune(1).
                prefab = [inner = prefab, traffic_n](Scene& sc) -> GameObject& {
                    GameObject& car = inner(sc);
                    add_engine(car, game::city_volume::kTrafficEngine, detune(++*traffic_n));
                    return car;
                };
            }
        }
    }

    if (auto* gm = s.find_object_of_type<game::GameManager>(true)) {
        // The siren's source already exists on the manager, so it is only configured here, not
        // started.
        if (AudioSource* siren = gm->Police_SOund.get()) {
            siren->clip = bank.siren;
            siren->loop = true;
            siren->channel = engine::SoundChannel::Siren;
            siren->volume = game::city_volume::kSiren;
            // Full within 6 m and a slow fall beyond: the street hears it from far off, while from the chase
            // camera it sits about level with the engine under throttle.
            siren->min_distance = 6.0f;
            siren->max_distance = 400.0f;
            // Well below world_loop's default of 1.0, for the slow fall described above.
            siren->rolloff = 0.35f;
        }
    }
    if (auto* calls = s.find_object_of_type<game::CALLSYSTEM>(true)) {
        // Entries whose particle system is gone are skipped.
        for (auto& job : calls->Fire_missions)
            for (auto& f : job.Fires_is_mission)
                if (engine::ParticleSystem* p = f.get()) add_fire(*p);
    }
}

// Without a game manager there is nothing to follow, so no rumble object is made. The flash camera
// is optional: if absent, the hard-knock callback stays unset.
void add_city_rumble(Scene& s) {
    auto* gm = s.find_object_of_type<game::GameManager>(true);
    if (!gm) return;
    auto& rumble = s.create("PadRumble").add_component<game::PadRumble>();
    rumble.gm = gm;
    if (auto* flash = s.find_object_of_type<game::FlashCamera>(true))
        rumble.on_hard_knock = [f = engine::Ref<game::FlashCamera>(flash)] {
            // The camera is looked up through the Ref at each knock, as it may be destroyed before
            // the rumble object.
            if (game::FlashCamera* c = f.get()) c->MineHit();
        };
}

} // namespace scenes
