// The HUD controller's own elements on the city level: the start countdown in the middle, the drift meter
// and the warnings above the banner, best time, drift coins and penalty under the direction arrow; the
// measures that feed it from the player's vehicle; and the fade and loading screen of leaving the level.
#include "engine/audio/Animator.h"
#include "engine/audio/AudioSource.h"
#include "game/gameplay/Audio_Manager.h"
#include "game/gameplay/CityHudInputs.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/SoundBank.h"
#include "game/menu/MenuBehaviours.h"
#include "game/missions/Refuel_Script.h"
#include "scenes/CityParts.h"

#include <memory>

namespace scenes {

using namespace engine;

namespace {

AudioSource& interface_voice(GameObject& g, float volume) {
    auto& a = g.add_component<AudioSource>();
    a.spatial = false;
    a.play_on_awake = false;
    a.volume = volume;
    return a;
}

} // namespace

void build_game_hud(CityBuild& b) {
    Scene& s = b.scene;
    const game::SoundBank& bank = game::sound_bank();

    // The measures come first, so the HUD reads them in the same frame.
    auto& inputs = s.create("HudInputs").add_component<game::HudInputs>();
    GameObject& obj = s.create("GameUI");
    auto& ui = obj.add_component<game::GameUI>();
    b.ui = &ui;
    inputs.hud = &ui;
    if (auto* fuel = s.find_object_of_type<game::Refuel_Script>(true))
        inputs.refuel_panel = fuel->RefuelPanel;
    inputs.lanes = std::make_shared<const kit::LaneGraph>(b.layout.lanes);
    inputs.roads = b.layout.road_segments;
    ui.sounds.countDown = bank.countdown;
    ui.sounds.countStart = bank.start;

    b.targets->ui = &ui;
    BuiltUi hud = b.panels("game_hud");
    // The countdown: big gold numbers over the vehicle that shrink away.
    GameObject& count = hud["startTimeUI"];
    interface_voice(count, 0.8f);
    ui.panels.gameStart.root = &hud["gameStart"];
    ui.panels.gameStart.startTimeUI = count.get_component<Text>();

    // Best time, drift coins and penalty, under the direction arrow and above the water button.
    ui.panels.gamePlay.bestTime = hud["bestTime"].get_component<Text>();
    ui.panels.gamePlay.driftCoins = hud["driftCoins"].get_component<Text>();
    ui.panels.gamePlay.penaltyText = hud["penaltyText"].get_component<Text>();

    // The drift meter, left of centre above the banner: a wheel that fills as the slide builds, the
    // multiplier and the coins of the drift in progress.
    auto* wheel_img = hud["driftWheel"].get_component<Image>();
    hud["DriftMeter"].add_component<game::MeterBackdrop>().wheel = wheel_img;
    GameObject& x_text = hud["driftXText"];
    auto& pop = x_text.add_component<Animator>();
    pop.states = {"Pop"};
    x_text.add_component<game::LabelPop>().animator = &pop;
    ui.panels.gamePlay.driftWheel = wheel_img;
    ui.panels.gamePlay.driftXText = x_text.get_component<Text>();
    ui.panels.gamePlay.driftText = hud["driftText"].get_component<Text>();

    // Wrong way: a red banner that fades in and pulses.
    GameObject& wrong = hud["wrongWay"];
    wrong.add_component<UiGroup>();
    wrong.add_component<game::WarningPulse>();
    ui.panels.gamePlay.wrongWay = wrong.get_component<Image>();

    // The brake light beside the speedometer: dim, and bright while braking hard at speed.
    GameObject& brake = hud["brakeWarning"];
    hud["BrakeWarningText"].add_component<game::MatchAlpha>().image = brake.get_component<Image>();
    ui.panels.gamePlay.brakeWarning = brake.get_component<Image>();
    ui.panels.gamePlay.root = &hud["gamePlay"];

    // The sound-effect player; the first level's copy stays for the whole run.
    GameObject& sfx = s.create("Audio_Manager");
    auto& sfx_source = interface_voice(sfx, 0.6f);
    sfx_source.ignore_listener_pause = true;
    sfx.add_component<game::Audio_Manager>().efxSource = &sfx_source;
}

void build_level_leaving(CityBuild& b) {
    game::GameUI& ui = *b.ui;
    BuiltUi screens = b.panels("level_leaving");
    GameObject& fade = screens["FadeBackGround"];
    auto& fader = fade.add_component<Animator>();
    fader.declare("FadeOut", Animator::ParamType::Bool);
    fade.add_component<game::FadeOverlay>().animator = &fader;
    ui.panels.gameStart.FadeBackGround = &fader;
    GameObject& loading = screens["loading"];
    GameObject& bar = screens["loadingBar"];
    ui.panels.gameStart.loading = &loading;
    ui.panels.gameStart.loadingBar = bar.get_component<Image>();
}

} // namespace scenes
