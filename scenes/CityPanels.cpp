// The gameplay scene's UI: HUD, minimap, driving and on-foot controls, the garage, pause and exit panels, the
// call panels and the full-screen screens. Their rectangles, texts and colours are in data/scenes/city.json;
// here each part is built at its place in the level and wired to the controller whose fields name it.
// Objects are named after the field that holds them and buttons after the operation they call, so
// scripts, bots and tests can reach them by name.
#include "engine/ui/Navigator.h"
#include "game/camera/RunButton.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/Panel_SoundsOFF.h"
#include "game/gameplay/VehicleManager.h"
#include "game/menu/PlayerSettings.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/CityBehaviours.h"
#include "game/missions/SpeedPanelActive.h"
#include "game/promo/IAS_Handler.h"
#include "game/promo/PromoStrip.h"
#include "kit/Minimap.h"
#include "scenes/CityParts.h"
#include "scenes/Content.h"
#include "scenes/PromoBanners.h"
#include "scenes/SettingsScreen.h"

#include <string>

namespace scenes {

using namespace engine;

void build_hud(CityBuild& b) {
    BuiltUi ui = b.panels("hud");
    GameObject& speedo = ui["Speedometer"];
    speedo.add_component<game::Speedometer>().label = speedo.get_component<Text>();
    b.hud = &ui["HUD"];
    b.gm->CashShow = ui["CashShow"].get_component<Text>();
    b.gm->Tutorial_animatior = &ui["Tutorial_animatior"];

    // The minimap with the job sites' markers.
    GameObject& minimap_obj = ui["miniMap"];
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
    BuiltUi ui = b.panels("controls");
    game::VehicleManager& vm = *b.vm;
    b.drive = &ui["drovik_canvus"];
    b.gm->drovik_canvus = b.drive;
    vm.Spray_buttonOn = &ui["WaterSpray_ON"];
    vm.Spray_button_off = &ui["Water_Spray_OFF"];
    GameObject& foot = ui["FPSCanvus"];
    GameObject& get_in = foot.transform().find("GetInCAR")->game_object();
    vm.get_in_button = &get_in;
    // The buttons answer their keys, from the controls table, and show them as bound now.
    auto keyed = [](Transform* button, Action a) {
        if (!button) return;
        button->game_object().add_component<game::RunButton>(a);
        if (Transform* label = button->find(button->game_object().name() + "_Label"))
            label->game_object().add_component<game::KeyHint>().action = a;
    };
    keyed(&ui["WaterSpray_ON"].transform(), Action::WaterCannon);
    keyed(&ui["Water_Spray_OFF"].transform(), Action::WaterCannon);
    keyed(&ui["PoliceLight"].transform(), Action::Siren);
    keyed(&ui["ResetCar"].transform(), Action::ResetVehicle);
    keyed(ui["drovik_canvus"].transform().find("GetInCAR"), Action::GetInOut);
    keyed(&get_in.transform(), Action::GetInOut);
    ui["PauseGame"].add_component<game::RunButton>(Action::Pause);
    b.foot = &foot;
    vm.FPSCanvus = &foot;
}

void build_garage_panel(CityBuild& b) {
    game::VehicleManager& vm = *b.vm;
    // One roster with the showroom: card Car(k + 1) is showroom vehicle k, with its names and both prices.
    const VehicleData& vehicles = content().vehicles;
    vm.vehicleSetting.clear();
    for (const ShowroomSpec& v : vehicles.showroom) {
        vm.vehicleSetting.emplace_back();
        vm.vehicleSetting.back().name = v.name;
        vm.vehicleSetting.back().price = v.price;
    }
    vm.Fire_truck_price = vehicles.garage_prices();
    BuiltUi ui = b.panels("garage");
    GameObject& garage = ui["Garage_Canvus"];
    // The roster keeps the cards' labels: what each costs, or that it is owned.
    for (int k = 1; k <= game::VehicleManager::kRosterSize; ++k) {
        Transform* label =
            ui["Car" + std::to_string(k)].transform().find("Car" + std::to_string(k) + "_Label");
        vm.card_texts.push_back(label ? label->game_object().get_component<Text>() : nullptr);
    }
    // Lock panels lie over the buttons of vehicles 2, 4, 3 and 5 (entries 0 to 3) and let taps through; each
    // says what its vehicle still needs.
    for (int entry = 0; entry < 4; ++entry) {
        vm.Car_info_panel.push_back(&ui["Car_info_panel_" + std::to_string(entry)]);
        vm.lock_texts.push_back(ui["LockText_" + std::to_string(entry)].get_component<Text>());
    }
    vm.wallet_text = ui["GarageWallet"].get_component<Text>();
    vm.sorry_text = ui["SorryText"].get_component<Text>();
    // The garage stops the game while it is up.
    garage.add_component<game::SpeedPanelActive>();
    b.gm->Garage_Canvus = &garage;
    vm.Sorry_panel = &ui["Sorry_panel"];
}

void build_pause_and_exit(CityBuild& b) {
    // The pause menu dims the whole screen and takes every tap, so nothing behind it can be pressed.
    BuiltUi ui = b.panels("pause_exit");
    game::GameUI& hud = *b.ui;
    ui["Panel_SoundsOFF"].add_component<game::Panel_SoundsOFF>();
    hud.panels.gamePuased.root = &ui["pausePanel"];
    hud.panels.gamePuased.audioToggle = ui["audioToggle"].get_component<Toggle>();
    hud.panels.gamePuased.musicToggle = ui["musicToggle"].get_component<Toggle>();
    // The scene controller's pause panel is the HUD's pause menu: the back key leaves time frozen behind it.
    b.gm->pausePanel = &ui["pausePanel"];
    b.gm->ExitPanel = &ui["ExitPanel"];
    // The promotion banners: one main banner beside the pause menu, three back-screen ones under the quit
    // dialog, and the manager that fills them.
    make_banner_view(ui["PauseBanner"], 1, false);
    // The strip under the quit dialog shows only with a banner in it.
    auto& back_strip = ui["PromoBackscreen"].add_component<game::PromoStrip>();
    for (int i = 1; i <= 3; ++i) {
        make_banner_view(ui["BackscreenBanner" + std::to_string(i)], i, true);
        back_strip.banners.push_back(
            ui["BackscreenBanner" + std::to_string(i)].get_component<game::IAS_Handler>());
    }
    add_promo_manager(b.scene, b.gm->BundleIDString, content().city_promo);
    // The player's settings and the controls help, reached from the pause menu as from the menu, over the
    // pause menu and the quit dialog.
    GameObject& holder = b.scene.create("PlayerSettingsHolder");
    game::PlayerSettings& settings = holder.add_component<game::PlayerSettings>();
    b.targets->settings = &settings;
    build_settings_screen(b.scene, settings, b.ops);
}

void build_call_panels(CityBuild& b) {
    BuiltUi ui = b.panels("calls");
    game::CALLSYSTEM& calls = *b.calls;
    GameObject& call = ui["CallUI_Object"];
    // The ringing call's buttons answer their keys (Enter / A, Backspace / B) while it rings.
    for (auto [name, action] :
         {std::pair{"AcceptCall", Action::AcceptCall}, std::pair{"declineCall", Action::DeclineCall}}) {
        ui[name].add_component<game::RunButton>(action);
        if (Transform* label = ui[name].transform().find(std::string(name) + "_Label"))
            label->game_object().add_component<game::KeyHint>().action = action;
    }
    calls.CallUI_Object = &call;
    // The first game's hint goes once the first call rings.
    if (GameObject* hint = b.gm->Tutorial_animatior.get())
        hint->add_component<game::HintUntil>().shown = &call;
    calls.MissionComplete_panel = &ui["MissionComplete_panel"];
    calls.Smily_face = &ui["Smily_face"];
    calls.sad_Face = &ui["sad_Face"];
    calls.time_Panel = &ui["time_Panel"];
    calls.TimeTrailMission1Text = ui["TimeTrailMission1Text"].get_component<Text>();
    calls.MisionComplete_text = ui["MisionComplete_text"].get_component<Text>();
}

void build_screens(CityBuild& b) {
    BuiltUi ui = b.panels("screens");
    b.black = &ui["blackScreen"];
    b.loading_text = ui["LoadingText"].get_component<Text>();
    b.gm->loading_Obj = &ui["loading_Obj"];
}

} // namespace scenes
