// The mission panels' buttons: start a mission, cancel its intro, close a result and give the controls back.
#include "game/missions/Mission_Panel_system.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Refuel_Script.h"

#include <functional>
#include <string>

namespace game {

// Turns button presses on the mission panels into changes of mission state. A GO handler closes
// the intro, sets the mission's flags in Mission_Manager, starts the mission and switches its
// objects on; a result panel later leads through close_result, which switches the objects off and
// gives the vehicle back. PanelIndex ties these steps together: it picks the intro panel, the flag
// entries and the objects to switch off, so it has to match the mission whose GO is pressed. The
// managers are looked up on each press, and steps that need a missing one are skipped.
engine::Ref<Mission_Panel_system> Mission_Panel_system::instance;

namespace {

void show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* g = obj.get()) g->set_active(on);
}

// Returns null when there is no manager, so callers have to test the result; `what` only names the
// button in the log line.
Mission_Manager* missions(const char* what) {
    Mission_Manager* mm = Mission_Manager::instance.get();
    if (!mm) engine::log(std::string("Mission_Panel_system: no Mission_Manager for ") + what);
    return mm;
}

// An index outside the vector changes nothing, so a PanelIndex that fits no mission cannot write
// out of bounds.
void set_flag(std::vector<bool>& flags, int i, bool on) {
    if (i >= 0 && i < static_cast<int>(flags.size())) flags[static_cast<std::size_t>(i)] = on;
}

// Accepts null because the cancel and result handlers pass on the result of missions() untested.
void release_vehicle(Mission_Manager* mm) {
    if (!mm) return;
    if (VehicleManager* vm = mm->VeH_manager.get()) vm->Start_Current_Car();
}

void mission_flag_off() {
    if (GameManager* gm = GameManager::Instance.get()) gm->IsMissionIsActive = false;
}

} // namespace

void Mission_Panel_system::awake() {
    if (!instance) {
        // The first controller keeps the slot; the comparison below stops it from destroying
        // itself if it is already the registered one.
        instance = this;
    } else if (instance.get() != this) {
        scene().destroy(game_object());
    }
}

void Mission_Panel_system::start() {
    // The mission panels take the keyboard and the gamepad while they are up; Back answers "Not now" on an
    // intro, "Continue" on a result and closes the mission help.
    auto mark = [](const engine::Ref<engine::GameObject>& panel, std::function<void()> back) {
        // An unassigned panel is passed over, and the remaining ones still get their Back handler.
        if (engine::GameObject* g = panel.get()) engine::ui::mark_modal(*g).on_back = std::move(back);
    };
    for (const auto& intro : MisisonPanels)
        mark(intro, [this] { Mission_cancel(); });
    // Back takes the same route as the button that goes through the station's advert, not the
    // MissionCompleteNOLOADINGAD route.
    mark(Mission_completed_panel, [this] { MissionComplete(); });
    mark(Mission_Fail_Panel, [this] { MissionFail_Mathod(); });
    mark(PausePanel, [this] { pausePanelCalled(false); });
}

// The canvases and the intro panel switch even without a manager; only the two flags need one.
void Mission_Panel_system::go_begin(bool clear_trigger) {
    show(MissionPanel_canVas, false);
    show(Drovik_canVas, true);
    if (PanelIndex >= 0 && PanelIndex < static_cast<int>(MisisonPanels.size()))
        show(MisisonPanels[static_cast<std::size_t>(PanelIndex)], false);
    if (Mission_Manager* mm = missions("a GO button")) {
        if (clear_trigger) set_flag(mm->MissionTriggerBool, PanelIndex, false);
        // Raised before the caller runs its MissionN method, so the mission starts with its active
        // flag already on.
        set_flag(mm->MissionActive, PanelIndex, true);
    }
}

void Mission_Panel_system::go_end() {
    show(FuelPanel, false);
}

void Mission_Panel_system::Misison1GO() {
    // Passes false because mission 1 lowers its trigger flag itself, as the last step of this
    // handler.
    go_begin(false);
    if (Mission_Manager* mm = Mission_Manager::instance.get()) {
        mm->Mission1();
        // Missions count from 1 and their objects from 0: mission 1 uses entry 0 and mission 6
        // uses entry 5.
        mm->Misison_Objects(true, 0);
    }
    show(Mission1Time_Panel, true);
    go_end();
    if (Mission_Manager* mm = Mission_Manager::instance.get()) set_flag(mm->MissionTriggerBool, 0, false);
}

void Mission_Panel_system::Misison2GO() {
    go_begin(true);
    Mission_Manager* mm = Mission_Manager::instance.get();
    if (mm) mm->Mission2();
    // Stays up during the mission; close_result hides it on success and on failure alike.
    show(ChasePanel, true);
    if (mm) mm->Misison_Objects(true, 1);
    go_end();
}

// Takes the same steps as go_begin(true), written out so that misson3_Panel closes too and the
// mission starts under the same manager check as the flags.
void Mission_Panel_system::Misison3GO() {
    show(MissionPanel_canVas, false);
    show(Drovik_canVas, true);
    if (PanelIndex >= 0 && PanelIndex < static_cast<int>(MisisonPanels.size()))
        show(MisisonPanels[static_cast<std::size_t>(PanelIndex)], false);
    show(misson3_Panel, false);
    if (Mission_Manager* mm = missions("a GO button")) {
        set_flag(mm->MissionTriggerBool, PanelIndex, false);
        set_flag(mm->MissionActive, PanelIndex, true);
        mm->Mission3();
        mm->Misison_Objects(true, 2);
    }
    go_end();
}

void Mission_Panel_system::Misison4GO() {
    go_begin(true);
    if (Mission_Manager* mm = Mission_Manager::instance.get()) {
        mm->Mission4();
        mm->Misison_Objects(true, 3);
    }
    go_end();
}

void Mission_Panel_system::Misison5GO() {
    go_begin(true);
    if (Mission_Manager* mm = Mission_Manager::instance.get()) {
        mm->Mission5();
        mm->Misison_Objects(true, 4);
    }
    go_end();
}

void Mission_Panel_system::Misison6GO() {
    go_begin(true);
    Mission_Manager* mm = Mission_Manager::instance.get();
    if (mm) mm->Mission6(true);
    show(Mission6Panel, true);
    if (mm) mm->Misison_Objects(true, 5);
    // Puts the counter back to "Total Drums Fall: 0", so a count from an earlier run is not shown.
    if (engine::Text* t = Mission6DrumText.get()) t->text = "Total Drums Fall: " + std::to_string(0);
    go_end();
}

void Mission_Panel_system::Mission_cancel() {
    show(Drovik_canVas, true);
    Mission_Manager* mm = missions("the cancel button");
    release_vehicle(mm);
    // Raises the flag that GO lowers; the entry comes from the manager here, while the panel
    // closed below is picked by PanelIndex.
    if (mm) set_flag(mm->MissionTriggerBool, mm->n, true);
    mission_flag_off();
    if (mm) show(mm->miniMap, true);
    if (PanelIndex >= 0 && PanelIndex < static_cast<int>(MisisonPanels.size()))
        show(MisisonPanels[static_cast<std::size_t>(PanelIndex)], false);
}

void Mission_Panel_system::close_result(engine::Ref<engine::GameObject>& panel, bool complete) {
    show(panel, false);
    Mission_Manager* mm = missions("a result button");
    // PanelIndex must still hold the mission that was started, or another mission's objects would
    // be switched off.
    if (mm) mm->Misison_Objects(false, PanelIndex);
    show(Drovik_canVas, true);
    release_vehicle(mm);
    if (complete) show(SpeedCheck_Panel, false);
    show(ChasePanel, false);
    show(Mission1Time_Panel, false);
    if (!complete) show(MissionPanel_canVas, false);
    // Brings back the fuel gauge that go_end hid when the mission started.
    show(FuelPanel, true);
    if (complete) release_vehicle(mm);
    // Refuel_Script::update returns early while this flag is set, so clearing it is what lets the
    // fuel drain again.
    mission_flag_off();
}

void Mission_Panel_system::MissionComplete() {
    // Does not wait for the advert: if one is loaded, its sequence runs on for about 3.2 seconds
    // while the result panel closes at once.
    if (Refuel_Script* station = Refuel_Script::instance.get()) station->ShowLoading_Advert();
    close_result(Mission_completed_panel, true);
}

void Mission_Panel_system::MissionCompleteNOLOADINGAD() {
    close_result(Mission_completed_panel, true);
}

void Mission_Panel_system::MissionFail_Mathod() {
    close_result(Mission_Fail_Panel, false);
}

void Mission_Panel_system::pausePanelCalled(bool Open) {
    show(PausePanel, Open);
}

void Mission_Panel_system::ShowMissionCompletePanel() {
    show(Mission_completed_panel, true);
    // The GO handlers switch this canvas off, so it has to come back on together with the result
    // panel.
    show(MissionPanel_canVas, true);
}

void Mission_Panel_system::ShowMission_FAIL_Panel() {
    show(Mission_Fail_Panel, true);
    show(MissionPanel_canVas, true);
}

} // namespace game
