// The gameplay scene's UI: HUD, minimap, driving and on-foot controls, the garage, pause and exit panels, the
// call panels and the full-screen screens. Objects are named after the field that holds them and buttons
// after the operation they call, so scripts, bots and tests can reach them by name.
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/Minimap.h"
#include "scenes/CityBehaviours.h"
#include "scenes/CityParts.h"

#include <functional>
#include <string>

namespace scenes {

using namespace engine;

namespace {

constexpr float W = UiRect::kReferenceWidth;
constexpr float H = UiRect::kReferenceHeight;
const Color kPanel(0.05f, 0.07f, 0.12f, 0.88f);
const Color kLock(0.0f, 0.0f, 0.0f, 0.55f);

GameObject& panel(Scene& s, const std::string& name, float x, float y, float w, float h, bool active,
                  Color c = kPanel) {
    GameObject& p = make_panel(s, name, x, y, w, h, c);
    p.set_active(active);
    return p;
}

} // namespace

void build_hud(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& hud = make_panel(s, "HUD", 0, 0, 0, 0, Color::clear());
    make_panel(s, "DiamondIcon", 20, 16, 36, 36, Color(0.55f, 0.9f, 1.0f, 1.0f), &hud.transform());
    GameObject& cash = make_text(s, "CashShow", "0", 62, 14, 160, 40, 30, &hud.transform());
    cash.get_component<Text>()->align = Text::Align::Left;
    GameObject& speedo =
        make_text(s, "Speedometer", "0 km/h", W - 220, H - 70, 200, 50, 28, &hud.transform());
    speedo.add_component<Speedometer>().label = speedo.get_component<Text>();
    b.hud = &hud;
    b.gm->CashShow = cash.get_component<Text>();

    GameObject& minimap_obj = make_panel(s, "miniMap", W - 230, 20, 210, 210, Color(0.1f, 0.12f, 0.1f, 0.8f));
    auto& minimap = minimap_obj.add_component<kit::Minimap>();
    minimap.roads = b.layout.road_segments;
    auto& markers = minimap_obj.add_component<SiteMarkers>();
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
    GameObject& drive = make_panel(s, "drovik_canvus", 0, 0, 0, 0, Color::clear());
    Transform* dt = &drive.transform();
    GameObject& spray_on = make_button(
        s, "WaterSpray_ON", "Water", W - 170, H - 250, 140, 70, [&vm] { vm.WaterSpray_ON(); }, dt);
    GameObject& spray_off = make_button(
        s, "Water_Spray_OFF", "Stop water", W - 170, H - 250, 140, 70, [&vm] { vm.Water_Spray_OFF(); }, dt,
        Color(0.7f, 0.2f, 0.2f, 0.95f));
    spray_off.set_active(false);
    make_button(
        s, "GetInCAR", "Get out", W - 170, H - 165, 140, 60, [&vm] { vm.GetInCAR(); }, dt);
    make_button(
        s, "PoliceLight", "Siren", 30, H - 165, 120, 60,
        [&vm, &gm] {
            vm.PoliceLight();
            gm.Start_police_sound();
        },
        dt);
    make_button(
        s, "ResetCar", "Reset", 30, H - 95, 120, 60, [&vm] { vm.ResetCar(); }, dt);
    make_button(
        s, "PauseActive", "II", W / 2 - 30, 12, 60, 50, [&gm] { gm.PauseActive(); }, dt);
    make_button(
        s, "HomeActive", "Garage", 250, 14, 120, 44, [&gm] { gm.HomeActive(); }, dt);
    make_button(
        s, "ClickExitButton", "Exit", 380, 14, 100, 44, [&gm] { gm.ClickExitButton(); }, dt);
    b.drive = &drive;
    gm.drovik_canvus = &drive;
    vm.Spray_buttonOn = &spray_on;
    vm.Spray_button_off = &spray_off;

    GameObject& foot = panel(s, "FPSCanvus", 0, 0, 0, 0, false, Color::clear());
    vm.get_in_button = &make_button(
        s, "GetInCAR", "Get in", W - 170, H - 165, 140, 60, [&vm] { vm.GetInCAR(); }, &foot.transform());
    b.foot = &foot;
    vm.FPSCanvus = &foot;
}

void build_garage_panel(CityBuild& b) {
    Scene& s = b.scene;
    game::VehicleManager& vm = *b.vm;
    GameObject& garage = panel(s, "Garage_Canvus", 0, 0, W, H, false, Color(0.04f, 0.05f, 0.09f, 0.94f));
    Transform* gt = &garage.transform();
    make_text(s, "GarageTitle", "Garage: pick your vehicle", 0, 40, W, 60, 40, gt);
    const char* labels[] = {"Fire engine\nfree", "Police car", "Ambulance", "Sports car"};
    const std::function<void()> picks[] = {[&vm] { vm.Car1(); }, [&vm] { vm.Car2(); }, [&vm] { vm.Car3(); },
                                           [&vm] { vm.Car4(); }};
    std::vector<GameObject*> car_buttons;
    for (int i = 0; i < 4; ++i) {
        float x = 70 + i * 290.0f;
        std::string label = labels[i];
        if (i > 0) label += "\n" + std::to_string(vm.Fire_truck_price[i - 1]) + " diamonds";
        car_buttons.push_back(
            &make_button(s, "Car" + std::to_string(i + 1), label, x, 220, 250, 260, picks[i], gt));
    }
    // Lock panels lie over the buttons of vehicles 2, 4 and 3 (entries 0, 1, 2) and let taps through.
    for (int entry = 0; entry < 3; ++entry) {
        int button = entry == 0 ? 1 : (entry == 1 ? 3 : 2);
        auto* r = car_buttons[button]->get_component<UiRect>();
        GameObject& lock = make_panel(s, "Car_info_panel_" + std::to_string(entry), r->x, r->y + r->h - 60,
                                      r->w, 60, kLock, gt);
        lock.get_component<Image>()->raycast_target = false;
        make_text(s, "LockText", "Locked", r->x, r->y + r->h - 60, r->w, 60, 22, &lock.transform());
        vm.Car_info_panel.push_back(&lock);
    }
    make_button(
        s, "BuyVehicle", "Buy with score", W / 2 - 130, 540, 260, 60, [&vm] { vm.BuyVehicle(); }, gt);
    GameObject& sorry =
        panel(s, "Sorry_panel", W / 2 - 250, 620, 500, 70, false, Color(0.5f, 0.1f, 0.1f, 0.95f));
    sorry.transform().set_parent(gt);
    make_text(s, "SorryText", "Sorry, not enough score", W / 2 - 250, 620, 500, 70, 26, &sorry.transform());
    b.gm->Garage_Canvus = &garage;
    vm.Sorry_panel = &sorry;
}

void build_pause_and_exit(CityBuild& b) {
    Scene& s = b.scene;
    game::GameManager& gm = *b.gm;
    GameObject& pause = panel(s, "pausePanel", W / 2 - 220, 170, 440, 380, false);
    make_text(s, "PauseTitle", "Paused", W / 2 - 220, 190, 440, 60, 40, &pause.transform());
    make_button(
        s, "ResumeActive", "Resume", W / 2 - 150, 270, 300, 60, [&gm] { gm.ResumeActive(); },
        &pause.transform());
    make_button(
        s, "Restart_garage", "Restart", W / 2 - 150, 350, 300, 60, [&gm] { gm.Restart_garage(); },
        &pause.transform());
    make_button(
        s, "ReStartActive", "Main menu", W / 2 - 150, 430, 300, 60, [&gm] { gm.ReStartActive(); },
        &pause.transform());
    GameObject& exit = panel(s, "ExitPanel", W / 2 - 240, 220, 480, 250, false);
    make_text(s, "ExitText", "Quit the game?", W / 2 - 240, 240, 480, 60, 34, &exit.transform());
    make_button(
        s, "NO_Button", "No", W / 2 - 200, 360, 170, 70, [&gm] { gm.NO_Button(); }, &exit.transform());
    make_button(
        s, "Quit_Button", "Yes", W / 2 + 30, 360, 170, 70, [&gm] { gm.Quit_Button(); }, &exit.transform());
    gm.pausePanel = &pause;
    gm.ExitPanel = &exit;
}

void build_call_panels(CityBuild& b) {
    Scene& s = b.scene;
    game::CALLSYSTEM& calls = *b.calls;
    GameObject& call =
        panel(s, "CallUI_Object", W / 2 - 260, 90, 520, 200, false, Color(0.35f, 0.05f, 0.05f, 0.92f));
    make_text(s, "CallText", "Emergency call! Fire reported.", W / 2 - 260, 105, 520, 60, 30,
              &call.transform());
    make_button(
        s, "AcceptCall", "Accept", W / 2 - 230, 190, 210, 70, [&calls] { calls.AcceptCall(); },
        &call.transform(), Color(0.15f, 0.6f, 0.25f, 0.95f));
    make_button(
        s, "declineCall", "Decline", W / 2 + 20, 190, 210, 70, [&calls] { calls.declineCall(); },
        &call.transform(), Color(0.6f, 0.15f, 0.15f, 0.95f));
    GameObject& time_panel = panel(s, "time_Panel", W / 2 - 130, 70, 260, 56, false);
    GameObject& time_text = make_text(s, "TimeTrailMission1Text", "Time Left:120", W / 2 - 130, 70, 260, 56,
                                      30, &time_panel.transform());
    GameObject& result = panel(s, "MissionComplete_panel", W / 2 - 260, 160, 520, 320, false);
    GameObject& smile = make_panel(s, "Smily_face", W / 2 - 50, 190, 100, 100, Color(1.0f, 0.85f, 0.1f, 1.0f),
                                   &result.transform());
    GameObject& sad = make_panel(s, "sad_Face", W / 2 - 50, 190, 100, 100, Color(0.4f, 0.5f, 0.9f, 1.0f),
                                 &result.transform());
    GameObject& result_text =
        make_text(s, "MisionComplete_text", "", W / 2 - 260, 320, 520, 70, 40, &result.transform());

    calls.CallUI_Object = &call;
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
    GameObject& loading_text =
        make_text(s, "LoadingText", "Loading...", 0, H / 2 - 40, W, 80, 40, &black.transform());
    GameObject& tutorial =
        panel(s, "Tutorial_animatior", W / 2 - 320, H - 200, 640, 90, false, Color(0, 0, 0, 0.6f));
    make_text(s, "TutorialText", "Drive faster than 30 km/h and wait for an emergency call", W / 2 - 320,
              H - 200, 640, 90, 24, &tutorial.transform());
    GameObject& loading = panel(s, "loading_Obj", 0, 0, W, H, false, Color::black());
    make_text(s, "LoadingObjText", "Loading...", 0, H / 2 - 40, W, 80, 40, &loading.transform());
    b.black = &black;
    b.loading_text = loading_text.get_component<Text>();
    b.gm->Tutorial_animatior = &tutorial;
    b.gm->loading_Obj = &loading;
}

} // namespace scenes
