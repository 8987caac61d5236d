// The city's operations: what each button, toggle and slider of data/scenes/city.json calls by name.
#include "scenes/CityOperations.h"

#include "game/promo/IAS_Handler.h"
#include "scenes/SettingsScreen.h"

namespace scenes {

namespace {

// Calls `f` with the target when it is still there.
template <class T, class F>
Operation on(const engine::Ref<T> CityTargets::*field, std::shared_ptr<const CityTargets> t, F f) {
    // The handle is read at each call, not when the entry is made, so a controller stored in the
    // targets after the table is built is still reached. The closure holds its own shared_ptr,
    // which keeps the CityTargets alive but not the controllers. Making an entry never
    // dereferences `t`, but running one does, so a null `t` will do only for a table whose entries
    // are never called. The parentheses around `.*field` are needed because `.get()` binds
    // tighter.
    return [field, t, f](const OpCall& c) {
        if (T* target = ((*t).*field).get()) f(*target, c);
    };
}

// Finds the toggle on the object that raised the call, so one operation can serve whichever toggle
// names it. The result may be null, and callers test it before binding it to a reference.
engine::Toggle* toggle_of(const OpCall& c) {
    return c.self.get_component<engine::Toggle>();
}

} // namespace

// Builds the table in three steps: the main list, the city map's pair, then the settings
// operations, which get a function that looks up `settings` when asked instead of a pointer taken
// now. Each closure that uses the targets shares the one CityTargets object, so later changes must
// be made inside that object; pointing the caller's shared_ptr at another would leave these
// entries on the old one.
OpTable city_operations(const std::shared_ptr<const CityTargets>& t) {
    using game::CALLSYSTEM;
    using game::GameManager;
    using game::GameUI;
    using game::MisisonCallSystem;
    using game::Mission_Manager;
    using game::Mission_Panel_system;
    using game::Refuel_Script;
    using game::VehicleManager;
    using CT = CityTargets;
    // Most entries name a CityTargets field and a small lambda that drops the OpCall. Two read its
    // argument, with opposite defaults: `restart_with_intro` with no argument passes false and
    // with 1 passes true, while `pausePanelCalled` with no argument passes true and with 0 passes
    // false. The names ending in 2 call the same methods as their namesakes, but on `calls2`.
    OpTable ops = {
        // A promotion banner's button: the banner view on the same picture opens its store page.
        {"FncBtnPress",
         [](const OpCall& c) {
             // Several banners can share this name, so the view is taken from the pressed object
             // and not from the targets; an object without one ignores the press.
             if (auto* view = c.self.get_component<game::IAS_Handler>()) view->FncBtnPress();
         }},
        // The vehicle roster and the driving controls.
        {"WaterSpray_ON", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.WaterSpray_ON(); })},
        {"Water_Spray_OFF", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.Water_Spray_OFF(); })},
        {"GetInCAR", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.GetInCAR(); })},
        {"ResetCar", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.ResetCar(); })},
        {"back_to_road", on(&CT::stuck, t, [](game::StuckHint& h, const OpCall&) { h.back_to_road(); })},
        {"Car1", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.Car1(); })},
        {"Car2", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.Car2(); })},
        {"Car3", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.Car3(); })},
        {"Car4", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.Car4(); })},
        {"Car5", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.Car5(); })},
        {"BuyVehicle", on(&CT::vm, t, [](VehicleManager& vm, const OpCall&) { vm.BuyVehicle(); })},
        // The siren's lights and its sound.
        {"PoliceLight",
         [t](const OpCall&) {
             // `on` reaches a single controller and this needs two, so the entry captures `t`
             // itself. Each handle is tested separately: with one controller gone, the other half
             // still runs.
             if (VehicleManager* vm = t->vm.get()) vm->PoliceLight();
             if (GameManager* gm = t->gm.get()) gm->Start_police_sound();
         }},
        // The scene controller.
        {"HomeActive", on(&CT::gm, t, [](GameManager& gm, const OpCall&) { gm.HomeActive(); })},
        {"ClickExitButton", on(&CT::gm, t, [](GameManager& gm, const OpCall&) { gm.ClickExitButton(); })},
        {"NO_Button", on(&CT::gm, t, [](GameManager& gm, const OpCall&) { gm.NO_Button(); })},
        {"Quit_Button", on(&CT::gm, t, [](GameManager& gm, const OpCall&) { gm.Quit_Button(); })},
        // The HUD controller (the pause button reaches it through its static instance).
        {"PauseGame",
         [](const OpCall&) {
             // This does not read `t->ui`, so filling the targets is not enough for pausing:
             // `GameUI::manage` must be set too. ResumeGame, by contrast, goes through the
             // targets.
             if (GameUI* ui = GameUI::manage.get()) ui->PauseGame();
         }},
        {"ResumeGame", on(&CT::ui, t, [](GameUI& ui, const OpCall&) { ui.ResumeGame(); })},
        {"OpenPlayerSettings",
         on(&CT::settings, t, [](game::PlayerSettings& ps, const OpCall&) { ps.OpenOptions(true); })},
        {"OpenControls",
         on(&CT::settings, t, [](game::PlayerSettings& ps, const OpCall&) { ps.OpenHelp(true); })},
        {"RestartGame", on(&CT::ui, t, [](GameUI& ui, const OpCall&) { ui.RestartGame(); })},
        {"MainMenu", on(&CT::ui, t, [](GameUI& ui, const OpCall&) { ui.MainMenu(); })},
        {"DisableAudio", on(&CT::ui, t,
                            [](GameUI& ui, const OpCall& c) {
                                // Two things must exist for this to act: the HUD controller,
                                // tested by `on`, and a Toggle on the calling object, tested here
                                // because DisableAudio takes a reference.
                                if (engine::Toggle* tg = toggle_of(c)) ui.DisableAudio(*tg);
                            })},
        {"DisableMusic", on(&CT::ui, t,
                            [](GameUI& ui, const OpCall& c) {
                                // As with the audio, the toggle passed is the one that raised the
                                // call, not the `musicToggle` kept in the HUD's pause panel
                                // fields.
                                if (engine::Toggle* tg = toggle_of(c)) ui.DisableMusic(*tg);
                            })},
        // The two call dispatchers.
        {"AcceptCall", on(&CT::calls, t, [](CALLSYSTEM& d, const OpCall&) { d.AcceptCall(); })},
        {"declineCall", on(&CT::calls, t, [](CALLSYSTEM& d, const OpCall&) { d.declineCall(); })},
        {"AcceptCall2", on(&CT::calls2, t, [](MisisonCallSystem& d, const OpCall&) { d.AcceptCall(); })},
        {"declineCall2", on(&CT::calls2, t, [](MisisonCallSystem& d, const OpCall&) { d.declineCall(); })},
        // Refuelling.
        {"Refuel_ToGamePlay",
         on(&CT::fuel, t, [](Refuel_Script& f, const OpCall&) { f.Refuel_ToGamePlay(); })},
        // The story missions.
        {"ResetPointButton",
         on(&CT::mm, t, [](Mission_Manager& mm, const OpCall&) { mm.ResetPointButton(); })},
        {"ResetPlayerCar", on(&CT::mm, t, [](Mission_Manager& mm, const OpCall&) { mm.ResetPlayerCar(); })},
        {"Restart_Mission", on(&CT::mm, t, [](Mission_Manager& mm, const OpCall&) { mm.Restart_Mission(); })},
        // Play again (false) or Try again from the fail panel (true): the mission's pose and its intro.
        {"restart_with_intro",
         on(&CT::mm, t,
            [](Mission_Manager& mm, const OpCall& c) { mm.restart_with_intro(c.arg.value_or(0) != 0); })},
        {"pausePanelCalled",
         on(&CT::mps, t,
            [](Mission_Panel_system& p, const OpCall& c) { p.pausePanelCalled(c.arg.value_or(1) != 0); })},
        {"Mission_cancel",
         on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.Mission_cancel(); })},
        {"MissionComplete",
         on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.MissionComplete(); })},
        {"MissionCompleteNOLOADINGAD",
         on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.MissionCompleteNOLOADINGAD(); })},
        {"MissionFail_Mathod",
         on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.MissionFail_Mathod(); })},
        {"Misison1GO", on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.Misison1GO(); })},
        {"Misison2GO", on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.Misison2GO(); })},
        {"Misison3GO", on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.Misison3GO(); })},
        {"Misison4GO", on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.Misison4GO(); })},
        {"Misison5GO", on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.Misison5GO(); })},
        {"Misison6GO", on(&CT::mps, t, [](Mission_Panel_system& p, const OpCall&) { p.Misison6GO(); })},
    };
    // The full-screen city map and its button beside the minimap.
    ops.insert({{"OpenCityMap", on(&CT::map, t, [](game::MapScreen& m, const OpCall&) { m.Open(); })},
                {"CloseCityMap", on(&CT::map, t, [](game::MapScreen& m, const OpCall&) { m.Close(); })}});
    // The player's settings, the key bindings and the controls help (data/scenes/settings.json).
    add_settings_operations(ops, [t] { return t->settings.get(); });
    // The table may outlive the caller's `t`, since the entries that need the targets hold their
    // own share.
    return ops;
}

} // namespace scenes
