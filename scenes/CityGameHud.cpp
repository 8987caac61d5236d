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
#include "scenes/Icons.h"

#include <memory>

namespace scenes {

using namespace engine;

namespace {

constexpr float W = UiRect::kReferenceWidth;
constexpr float H = UiRect::kReferenceHeight;
const Color kPill(0.04f, 0.05f, 0.08f, 0.72f);
const Color kGold(1.0f, 0.82f, 0.25f, 1.0f);

GameObject& deco(Scene& s, const std::string& name, float x, float y, float w, float h, Color c,
                 Transform* parent) {
    GameObject& p = make_panel(s, name, x, y, w, h, c, parent);
    p.get_component<Image>()->raycast_target = false;
    return p;
}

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

    // The countdown: big gold numbers over the vehicle that shrink away.
    GameObject& start = in_band(make_panel(s, "gameStart", 0, 0, 0, 0, Color::clear()), UiLayer::Band::Hud);
    GameObject& count =
        make_text(s, "startTimeUI", "", W / 2 - 300, 320, 600, 220, 200, &start.transform(), kGold);
    interface_voice(count, 0.8f);
    ui.panels.gameStart.root = &start;
    ui.panels.gameStart.startTimeUI = count.get_component<Text>();

    GameObject& play = in_band(make_panel(s, "gamePlay", 0, 0, 0, 0, Color::clear()), UiLayer::Band::Hud);
    Transform* pt = &play.transform();
    // Best time, drift coins and penalty, under the direction arrow and above the water button.
    GameObject& stats = anchored(deco(s, "HudStats", W - 270, 310, 250, 112, kPill, pt), UiAnchor::right());
    auto line = [&](const std::string& name, const std::string& text, float y) -> Text& {
        GameObject& g = make_text(s, name, text, W - 264, y, 240, 36, 22, &stats.transform());
        auto* t = g.get_component<Text>();
        t->align = Text::Align::Left;
        return *t;
    };
    ui.panels.gamePlay.bestTime = &line("bestTime", "Best: --:--.--", 312);
    ui.panels.gamePlay.driftCoins = &line("driftCoins", "Drift Coins: 0", 348);
    ui.panels.gamePlay.penaltyText = &line("penaltyText", "Penalty: 00:00.00", 384);

    // The drift meter, left of centre above the banner: a wheel that fills as the slide builds, the
    // multiplier and the coins of the drift in progress.
    GameObject& meter = anchored(deco(s, "DriftMeter", 400, 544, 230, 100, kPill, pt), UiAnchor::bottom());
    GameObject& wheel =
        deco(s, "driftWheel", 408, 546, 96, 96, Color(1.0f, 0.55f, 0.1f, 0.95f), &meter.transform());
    auto* wheel_img = wheel.get_component<Image>();
    wheel_img->texture = icons::get("drift_wheel"); // spokes, so that its spin shows
    wheel_img->fill_method = Image::FillMethod::Radial;
    wheel_img->fill_amount = 0.0f;
    meter.add_component<game::MeterBackdrop>().wheel = wheel_img;
    GameObject& x_text = make_text(s, "driftXText", "1X", 512, 548, 112, 46, 40, &meter.transform(), kGold);
    auto& pop = x_text.add_component<Animator>();
    pop.states = {"Pop"};
    x_text.add_component<game::LabelPop>().animator = &pop;
    x_text.set_active(false);
    GameObject& d_text = make_text(s, "driftText", "", 512, 596, 112, 44, 30, &meter.transform());
    ui.panels.gamePlay.driftWheel = wheel_img;
    ui.panels.gamePlay.driftXText = x_text.get_component<Text>();
    ui.panels.gamePlay.driftText = d_text.get_component<Text>();

    // Wrong way: a red banner that fades in and pulses.
    GameObject& wrong = anchored(
        deco(s, "wrongWay", 650, 552, 280, 84, Color(0.80f, 0.10f, 0.08f, 0.95f), pt), UiAnchor::bottom());
    wrong.add_component<UiGroup>();
    wrong.add_component<game::WarningPulse>();
    make_text(s, "WrongWayText", "WRONG WAY", 650, 552, 280, 84, 40, &wrong.transform());
    wrong.set_active(false);
    ui.panels.gamePlay.wrongWay = wrong.get_component<Image>();

    // The brake light beside the speedometer: dim, and bright while braking hard at speed.
    GameObject& brake = anchored(deco(s, "brakeWarning", W - 340, H - 100, 100, 76, Color(1, 1, 1, 0.2f), pt),
                                 UiAnchor::bottom_right());
    GameObject& brake_text = make_text(s, "BrakeWarningText", "BRAKE", W - 340, H - 100, 100, 76, 26,
                                       &brake.transform(), Color(0.75f, 0.05f, 0.05f, 1.0f));
    brake_text.add_component<game::MatchAlpha>().image = brake.get_component<Image>();
    ui.panels.gamePlay.brakeWarning = brake.get_component<Image>();
    ui.panels.gamePlay.root = &play;

    // The sound-effect player; the first level's copy stays for the whole run.
    GameObject& sfx = s.create("Audio_Manager");
    auto& sfx_source = interface_voice(sfx, 0.6f);
    sfx_source.ignore_listener_pause = true;
    sfx.add_component<game::Audio_Manager>().efxSource = &sfx_source;
}

void build_level_leaving(CityBuild& b) {
    Scene& s = b.scene;
    game::GameUI& ui = *b.ui;
    GameObject& fade = make_panel(s, "FadeBackGround", 0, 0, W, H, Color(0, 0, 0, 0));
    anchored(in_band(fade, UiLayer::Band::Veil), UiAnchor::stretch());
    fade.get_component<Image>()->raycast_target = false;
    auto& fader = fade.add_component<Animator>();
    fader.declare("FadeOut", Animator::ParamType::Bool);
    fade.add_component<game::FadeOverlay>().animator = &fader;
    ui.panels.gameStart.FadeBackGround = &fader;

    GameObject& loading = make_panel(s, "loading", 0, 0, W, H, Color(0.02f, 0.03f, 0.06f, 1));
    anchored(in_band(loading, UiLayer::Band::Veil), UiAnchor::stretch());
    make_text(s, "LoadingLevelText", "Loading...", 0, H / 2 - 80, W, 60, 36, &loading.transform());
    make_panel(s, "LoadingBarBack", W / 2 - 300, H / 2, 600, 24, Color(0.2f, 0.2f, 0.25f, 1),
               &loading.transform());
    GameObject& bar = make_panel(s, "loadingBar", W / 2 - 300, H / 2, 600, 24, Color(0.9f, 0.3f, 0.15f, 1),
                                 &loading.transform());
    bar.get_component<Image>()->fill_amount = 0.0f;
    loading.set_active(false);
    ui.panels.gameStart.loading = &loading;
    ui.panels.gameStart.loadingBar = bar.get_component<Image>();
}

} // namespace scenes
