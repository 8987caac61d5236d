// The gameplay scene's UI: HUD, minimap, driving and on-foot controls, the garage, pause and exit panels, the
// call panels and the full-screen screens. Objects are named after the field that holds them and buttons
// after the operation they call, so scripts, bots and tests can reach them by name.
//
// Laid out on the 1280 x 720 reference screen to read at a glance: big numbers for speed, diamonds and the
// countdown, dark panels with one accent colour each, buttons large enough for a thumb, green for yes and
// red for no.
#include "engine/ui/Navigator.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/Panel_SoundsOFF.h"
#include "game/gameplay/VehicleManager.h"
#include "game/menu/MenuBehaviours.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/CityBehaviours.h"
#include "game/missions/SpeedPanelActive.h"
#include "kit/Minimap.h"
#include "scenes/CityParts.h"
#include "scenes/Icons.h"

#include <functional>
#include <string>

namespace scenes {

using namespace engine;

namespace {

constexpr float W = UiRect::kReferenceWidth;
constexpr float H = UiRect::kReferenceHeight;
// Used only as a default argument, which clang does not count as a use.
[[maybe_unused]] const Color kPanel(0.06f, 0.08f, 0.13f, 0.92f);
const Color kPill(0.04f, 0.05f, 0.08f, 0.72f);
const Color kLock(0.0f, 0.0f, 0.0f, 0.62f);
const Color kBlue(0.16f, 0.42f, 0.85f, 0.96f);
const Color kGreen(0.14f, 0.62f, 0.30f, 0.97f);
const Color kRed(0.80f, 0.18f, 0.16f, 0.97f);
const Color kGrey(0.22f, 0.25f, 0.32f, 0.95f);
const Color kGold(1.0f, 0.82f, 0.25f, 1.0f);
const Color kCyan(0.55f, 0.92f, 1.0f, 1.0f);

GameObject& panel(Scene& s, const std::string& name, float x, float y, float w, float h, bool active,
                  Color c = kPanel) {
    GameObject& p = make_panel(s, name, x, y, w, h, c);
    p.set_active(active);
    return p;
}

// Decoration that never takes a tap.
GameObject& deco(Scene& s, const std::string& name, float x, float y, float w, float h, Color c,
                 Transform* parent) {
    GameObject& p = make_panel(s, name, x, y, w, h, c, parent);
    p.get_component<Image>()->raycast_target = false;
    return p;
}

// A button with a label of the given size.
GameObject& button(Scene& s, const std::string& name, const std::string& label, float x, float y, float w,
                   float h, std::function<void()> fn, Transform* parent, Color colour = kBlue,
                   float font = 28.0f) {
    GameObject& g = make_button(s, name, label, x, y, w, h, std::move(fn), parent, colour);
    if (Transform* l = g.transform().find(name + "_Label"))
        if (Text* t = l->game_object().get_component<Text>()) t->font_size = font;
    return g;
}

} // namespace

void build_hud(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& hud = in_band(make_panel(s, "HUD", 0, 0, 0, 0, Color::clear()), UiLayer::Band::Hud);
    Transform* ht = &hud.transform();
    // Diamonds, top left.
    GameObject& pill = anchored(deco(s, "DiamondPill", 16, 14, 200, 60, kPill, ht), UiAnchor::top_left());
    GameObject& icon = make_panel(s, "DiamondIcon", 28, 24, 40, 40, Color::white(), &pill.transform());
    icon.get_component<Image>()->texture = icons::get("diamond");
    icon.get_component<Image>()->raycast_target = false;
    GameObject& cash = make_text(s, "CashShow", "0", 80, 14, 130, 60, 38, &pill.transform(), kCyan);
    cash.get_component<Text>()->align = Text::Align::Left;
    // Speed, bottom right under the thumb's buttons (the advert banner takes the bottom centre).
    GameObject& speedo_back =
        anchored(deco(s, "SpeedoBack", W - 230, H - 100, 210, 76, kPill, ht), UiAnchor::bottom_right());
    GameObject& speedo =
        make_text(s, "Speedometer", "0 km/h", W - 230, H - 100, 210, 76, 42, &speedo_back.transform());
    speedo.add_component<game::Speedometer>().label = speedo.get_component<Text>();
    b.hud = &hud;
    b.gm->CashShow = cash.get_component<Text>();
    // The first game's hint, under the countdown's place; made before the other panels so they cover it.
    GameObject& tutorial =
        panel(s, "Tutorial_animatior", W / 2 - 360, 156, 720, 56, false, Color(0.0f, 0.0f, 0.0f, 0.7f));
    anchored(in_band(tutorial, UiLayer::Band::Hud), UiAnchor::top());
    make_text(s, "TutorialText", "Drive faster than 30 km/h and wait for an emergency call", W / 2 - 360, 156,
              720, 56, 26, &tutorial.transform());
    b.gm->Tutorial_animatior = &tutorial;

    // The minimap, top right, in a light frame (four edges that come and go with it).
    GameObject& minimap_obj =
        make_panel(s, "miniMap", W - 230, 20, 210, 210, Color(0.12f, 0.16f, 0.13f, 0.92f));
    anchored(in_band(minimap_obj, UiLayer::Band::Hud), UiAnchor::top_right());
    const Color edge(0.85f, 0.88f, 0.92f, 0.9f);
    Transform* mt = &minimap_obj.transform();
    deco(s, "miniMapEdge", W - 234, 16, 218, 4, edge, mt);
    deco(s, "miniMapEdge", W - 234, 230, 218, 4, edge, mt);
    deco(s, "miniMapEdge", W - 234, 20, 4, 210, edge, mt);
    deco(s, "miniMapEdge", W - 20, 20, 4, 210, edge, mt);
    auto& minimap = minimap_obj.add_component<kit::Minimap>();
    minimap.roads = b.layout.road_segments;
    auto& markers = minimap_obj.add_component<game::SiteMarkers>();
    markers.minimap = &minimap;
    for (GameObject* site : b.sites)
        markers.sites.push_back(site);
    b.gm->miniMap = &minimap_obj;
    b.vm->MiniMap_Main = &minimap;
}

void build_controls(CityBuild& b) {
    Scene& s = b.scene;
    game::VehicleManager& vm = *b.vm;
    game::GameManager& gm = *b.gm;
    GameObject& drive =
        in_band(make_panel(s, "drovik_canvus", 0, 0, 0, 0, Color::clear()), UiLayer::Band::Hud);
    Transform* dt = &drive.transform();
    // Right thumb: water and getting out; left thumb: siren and reset; top: garage, exit and pause.
    GameObject& spray_on = button(
        s, "WaterSpray_ON", "Water", W - 200, H - 290, 180, 84, [&vm] { vm.WaterSpray_ON(); }, dt,
        Color(0.10f, 0.50f, 0.85f, 0.96f), 32);
    with_icon(s, spray_on, "water");
    GameObject& spray_off = button(
        s, "Water_Spray_OFF", "Stop water", W - 200, H - 290, 180, 84, [&vm] { vm.Water_Spray_OFF(); }, dt,
        kRed, 30);
    spray_off.set_active(false);
    anchored(spray_on, UiAnchor::bottom_right());
    anchored(spray_off, UiAnchor::bottom_right());
    anchored(button(
                 s, "GetInCAR", "Get out", W - 200, H - 190, 180, 72, [&vm] { vm.GetInCAR(); }, dt, kGrey),
             UiAnchor::bottom_right());
    GameObject& siren = button(
        s, "PoliceLight", "Siren", 20, H - 190, 160, 72,
        [&vm, &gm] {
            vm.PoliceLight();
            gm.Start_police_sound();
        },
        dt, Color(0.55f, 0.16f, 0.60f, 0.96f));
    with_icon(s, siren, "siren");
    anchored(siren, UiAnchor::bottom_left());
    anchored(button(
                 s, "ResetCar", "Reset", 20, H - 106, 160, 72, [&vm] { vm.ResetCar(); }, dt, kGrey),
             UiAnchor::bottom_left());
    // The pause button reaches the HUD controller, which is made after these controls.
    anchored(button(
                 s, "PauseGame", "II", W / 2 - 34, 12, 68, 56,
                 [] {
                     if (game::GameUI* ui = game::GameUI::manage.get()) ui->PauseGame();
                 },
                 dt, kGrey, 30),
             UiAnchor::top());
    anchored(button(
                 s, "HomeActive", "Garage", 232, 14, 130, 60, [&gm] { gm.HomeActive(); }, dt, kGrey, 26),
             UiAnchor::top_left());
    anchored(
        button(
            s, "ClickExitButton", "Exit", 372, 14, 110, 60, [&gm] { gm.ClickExitButton(); }, dt, kGrey, 26),
        UiAnchor::top_left());
    b.drive = &drive;
    gm.drovik_canvus = &drive;
    vm.Spray_buttonOn = &spray_on;
    vm.Spray_button_off = &spray_off;

    GameObject& foot = in_band(panel(s, "FPSCanvus", 0, 0, 0, 0, false, Color::clear()), UiLayer::Band::Hud);
    vm.get_in_button = &anchored(button(
                                     s, "GetInCAR", "Get in", W - 200, H - 190, 180, 72,
                                     [&vm] { vm.GetInCAR(); }, &foot.transform(), kGreen, 30),
                                 UiAnchor::bottom_right());
    b.foot = &foot;
    vm.FPSCanvus = &foot;
}

void build_garage_panel(CityBuild& b) {
    Scene& s = b.scene;
    game::VehicleManager& vm = *b.vm;
    GameObject& garage = panel(s, "Garage_Canvus", 0, 0, W, H, false, Color(0.05f, 0.06f, 0.10f, 1.0f));
    anchored(in_band(garage, UiLayer::Band::Panel), UiAnchor::stretch());
    Transform* gt = &garage.transform();
    // The red band and its title across the top of any window; the cards stay in the middle.
    GameObject& band = anchored(deco(s, "GarageBand", 0, 0, W, 120, Color(0.70f, 0.10f, 0.08f, 1.0f), gt),
                                UiAnchor{{0, 0}, {1, 0}});
    make_text(s, "GarageTitle", "Garage: pick your vehicle", 0, 22, W, 76, 52, &band.transform());
    make_text(s, "GarageHint", "Diamonds from answered calls unlock more vehicles", 0, 128, W, 40, 24, gt,
              Color(0.75f, 0.80f, 0.88f, 1.0f));
    const char* labels[] = {"Fire engine\nfree", "Police car", "Ambulance", "Sports car"};
    const Color swatches[] = {Color(0.78f, 0.06f, 0.05f, 1), Color(0.10f, 0.20f, 0.55f, 1),
                              Color(0.96f, 0.96f, 0.94f, 1), Color(0.98f, 0.76f, 0.08f, 1)};
    const std::function<void()> picks[] = {[&vm] { vm.Car1(); }, [&vm] { vm.Car2(); }, [&vm] { vm.Car3(); },
                                           [&vm] { vm.Car4(); }};
    std::vector<GameObject*> car_buttons;
    for (int i = 0; i < 4; ++i) {
        float x = 50 + i * 300.0f;
        std::string label = labels[i];
        if (i > 0) label.append("\n").append(std::to_string(vm.Fire_truck_price[i - 1])).append(" diamonds");
        GameObject& card = button(s, "Car" + std::to_string(i + 1), label, x, 190, 280, 290, picks[i], gt,
                                  Color(0.16f, 0.20f, 0.30f, 0.98f), 30);
        car_buttons.push_back(&card);
        // The vehicle's colour across the top of its card.
        deco(s, "CarSwatch_" + std::to_string(i + 1), x + 16, 206, 248, 64, swatches[i], gt);
    }
    // Lock panels lie over the buttons of vehicles 2, 4 and 3 (entries 0, 1, 2) and let taps through.
    for (int entry = 0; entry < 3; ++entry) {
        int button_index = entry == 0 ? 1 : (entry == 1 ? 3 : 2);
        auto* r = car_buttons[button_index]->get_component<UiRect>();
        GameObject& lock = make_panel(s, "Car_info_panel_" + std::to_string(entry), r->x, r->y + r->h - 64,
                                      r->w, 64, kLock, gt);
        lock.get_component<Image>()->raycast_target = false;
        GameObject& padlock =
            make_panel(s, "LockIcon", r->x + 16, r->y + r->h - 58, 52, 52, Color::white(), &lock.transform());
        padlock.get_component<Image>()->texture = icons::get("lock");
        padlock.get_component<Image>()->raycast_target = false;
        make_text(s, "LockText", "Locked", r->x + 60, r->y + r->h - 64, r->w - 60, 64, 28, &lock.transform(),
                  kGold);
        vm.Car_info_panel.push_back(&lock);
    }
    button(
        s, "BuyVehicle", "Buy with score", W / 2 - 160, 516, 320, 76, [&vm] { vm.BuyVehicle(); }, gt, kGreen,
        30);
    GameObject& sorry =
        panel(s, "Sorry_panel", W / 2 - 260, 614, 520, 76, false, Color(0.62f, 0.12f, 0.10f, 0.97f));
    sorry.transform().set_parent(gt);
    make_text(s, "SorryText", "Sorry, not enough score", W / 2 - 260, 614, 520, 76, 30, &sorry.transform());
    // The garage stops the game while it is up.
    garage.add_component<game::SpeedPanelActive>();
    b.gm->Garage_Canvus = &garage;
    vm.Sorry_panel = &sorry;
}

namespace {

// A switch of the pause menu: a dark bar with a tick box and its label.
Toggle& pause_switch(Scene& s, const std::string& name, const std::string& label, float x, float y,
                     Transform* parent) {
    GameObject& g = make_panel(s, name, x, y, 160, 56, kGrey, parent);
    auto& t = g.add_component<Toggle>();
    GameObject& box =
        deco(s, name + "_Box", x + 12, y + 12, 32, 32, Color(0.08f, 0.1f, 0.14f, 1.0f), &g.transform());
    GameObject& tick = deco(s, name + "_Check", x + 17, y + 17, 22, 22, kGreen, &box.transform());
    tick.add_component<game::ToggleCheck>().toggle = &t;
    GameObject& text = make_text(s, name + "_Label", label, x + 54, y, 100, 56, 26, &g.transform());
    text.get_component<Text>()->align = Text::Align::Left;
    return t;
}

} // namespace

void build_pause_and_exit(CityBuild& b) {
    Scene& s = b.scene;
    game::GameManager& gm = *b.gm;
    game::GameUI& ui = *b.ui;
    const Color solid(0.06f, 0.08f, 0.13f,
                      1.0f); // nothing shows through a menu, nor one menu through another
    // The pause menu dims the whole screen and takes every tap, so nothing behind it can be pressed.
    GameObject& pause = panel(s, "pausePanel", 0, 0, W, H, false, Color(0.0f, 0.0f, 0.0f, 0.55f));
    anchored(in_band(pause, UiLayer::Band::Dialog, 2), UiAnchor::stretch());
    Transform* pt = &pause.transform();
    deco(s, "PauseBox", W / 2 - 240, 100, 480, 520, solid, pt);
    deco(s, "PauseBand", W / 2 - 240, 100, 480, 8, kBlue, pt);
    make_text(s, "PauseTitle", "Paused", W / 2 - 240, 118, 480, 70, 52, pt);
    button(
        s, "ResumeGame", "Resume", W / 2 - 170, 200, 340, 76, [&ui] { ui.ResumeGame(); }, pt, kGreen, 32);
    button(
        s, "RestartGame", "Restart", W / 2 - 170, 292, 340, 76, [&ui] { ui.RestartGame(); }, pt, kBlue, 32);
    button(
        s, "MainMenu", "Main menu", W / 2 - 170, 384, 340, 76, [&ui] { ui.MainMenu(); }, pt, kGrey, 32);
    GameObject& sounds = make_panel(s, "Panel_SoundsOFF", W / 2 - 170, 488, 340, 104, Color::clear(), pt);
    sounds.get_component<Image>()->raycast_target = false;
    sounds.add_component<game::Panel_SoundsOFF>();
    make_text(s, "SoundsTitle", "Sound switches", W / 2 - 170, 484, 340, 30, 20, &sounds.transform(),
              Color(0.75f, 0.80f, 0.88f, 1.0f));
    Toggle& audio = pause_switch(s, "audioToggle", "Sound", W / 2 - 170, 520, &sounds.transform());
    Toggle& music = pause_switch(s, "musicToggle", "Music", W / 2 + 10, 520, &sounds.transform());
    audio.add_listener([&ui, &audio](bool) { ui.DisableAudio(audio); });
    music.add_listener([&ui, &music](bool) { ui.DisableMusic(music); });
    ui.panels.gamePuased.root = &pause;
    ui.panels.gamePuased.audioToggle = &audio;
    ui.panels.gamePuased.musicToggle = &music;

    GameObject& exit =
        in_band(panel(s, "ExitPanel", W / 2 - 270, 210, 540, 280, false, solid), UiLayer::Band::Dialog, 2);
    deco(s, "ExitBand", W / 2 - 270, 210, 540, 8, kRed, &exit.transform());
    make_text(s, "ExitText", "Quit the game?", W / 2 - 270, 236, 540, 80, 44, &exit.transform());
    button(
        s, "NO_Button", "No", W / 2 - 230, 370, 210, 84, [&gm] { gm.NO_Button(); }, &exit.transform(), kGreen,
        34);
    button(
        s, "Quit_Button", "Yes", W / 2 + 20, 370, 210, 84, [&gm] { gm.Quit_Button(); }, &exit.transform(),
        kRed, 34);
    // The scene controller's pause panel is the HUD's pause menu: the back key leaves time frozen behind it.
    gm.pausePanel = &pause;
    gm.ExitPanel = &exit;
}

void build_call_panels(CityBuild& b) {
    Scene& s = b.scene;
    game::CALLSYSTEM& calls = *b.calls;
    GameObject& call =
        panel(s, "CallUI_Object", W / 2 - 310, 86, 620, 230, false, Color(0.42f, 0.06f, 0.05f, 1.0f));
    // A ringing call shows over a mission's intro, so it can be answered; the pause menu over both.
    anchored(in_band(call, UiLayer::Band::Dialog, 1), UiAnchor::top());
    deco(s, "CallBand", W / 2 - 310, 86, 620, 10, Color(1.0f, 0.55f, 0.10f, 1.0f), &call.transform());
    make_text(s, "CallText", "Emergency call! Fire reported.", W / 2 - 310, 108, 620, 80, 38,
              &call.transform());
    // The ringing call's buttons answer their keys (Enter / A, Backspace / B) while it rings.
    button(
        s, "AcceptCall", "Accept", W / 2 - 280, 212, 260, 84, [&calls] { calls.AcceptCall(); },
        &call.transform(), kGreen, 34)
        .add_component<ActionButton>(Action::AcceptCall);
    button(
        s, "declineCall", "Decline", W / 2 + 20, 212, 260, 84, [&calls] { calls.declineCall(); },
        &call.transform(), kRed, 34)
        .add_component<ActionButton>(Action::DeclineCall);
    GameObject& time_panel =
        panel(s, "time_Panel", W / 2 - 160, 76, 320, 66, false, Color(0.04f, 0.05f, 0.08f, 0.88f));
    anchored(in_band(time_panel, UiLayer::Band::Hud), UiAnchor::top());
    GameObject& time_text = make_text(s, "TimeTrailMission1Text", "Time Left:120", W / 2 - 160, 76, 320, 66,
                                      40, &time_panel.transform(), kGold);
    GameObject& result = panel(s, "MissionComplete_panel", W / 2 - 290, 140, 580, 380, false,
                               Color(0.06f, 0.08f, 0.13f, 0.98f));
    in_band(result, UiLayer::Band::Dialog, 1);
    GameObject& smile =
        make_panel(s, "Smily_face", W / 2 - 65, 170, 130, 130, Color::white(), &result.transform());
    smile.get_component<Image>()->texture = icons::get("happy");
    GameObject& sad =
        make_panel(s, "sad_Face", W / 2 - 65, 170, 130, 130, Color::white(), &result.transform());
    sad.get_component<Image>()->texture = icons::get("sad");
    GameObject& result_text =
        make_text(s, "MisionComplete_text", "", W / 2 - 290, 330, 580, 150, 46, &result.transform());

    calls.CallUI_Object = &call;
    // The first game's hint goes once the first call rings.
    if (GameObject* hint = b.gm->Tutorial_animatior.get())
        hint->add_component<game::HintUntil>().shown = &call;
    calls.MissionComplete_panel = &result;
    calls.Smily_face = &smile;
    calls.sad_Face = &sad;
    calls.time_Panel = &time_panel;
    calls.TimeTrailMission1Text = time_text.get_component<Text>();
    calls.MisionComplete_text = result_text.get_component<Text>();
}

void build_screens(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& black = panel(s, "blackScreen", 0, 0, W, H, false, Color::black());
    anchored(in_band(black, UiLayer::Band::Veil), UiAnchor::stretch());
    GameObject& loading_text =
        make_text(s, "LoadingText", "Loading...", 0, H / 2 - 40, W, 80, 48, &black.transform());
    GameObject& loading = panel(s, "loading_Obj", 0, 0, W, H, false, Color::black());
    anchored(in_band(loading, UiLayer::Band::Veil), UiAnchor::stretch());
    make_text(s, "LoadingObjText", "Loading...", 0, H / 2 - 40, W, 80, 48, &loading.transform());
    b.black = &black;
    b.loading_text = loading_text.get_component<Text>();
    b.gm->loading_Obj = &loading;
}

} // namespace scenes
