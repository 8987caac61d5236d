// The panels around a story mission: the intro panels with their GO and cancel buttons, the complete and
// fail panels with their continue buttons, the pause panel and the mission HUD panels.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Text;
}

namespace game {

class Mission_Panel_system : public engine::Behaviour {
  public:
    // The first panel controller created; a later one removes its own object.
    static engine::Ref<Mission_Panel_system> instance;

    int PanelIndex = 0;
    std::vector<engine::Ref<engine::GameObject>> MisisonPanels;
    engine::Ref<engine::GameObject> MissionPanel_canVas;
    engine::Ref<engine::GameObject> Drovik_canVas;
    engine::Ref<engine::GameObject> Mission_completed_panel;
    engine::Ref<engine::GameObject> Mission_Fail_Panel;
    engine::Ref<engine::GameObject> ChasePanel;
    engine::Ref<engine::GameObject> Mission1Time_Panel;
    engine::Ref<engine::GameObject> misson3_Panel;
    engine::Ref<engine::GameObject> SpeedCheck_Panel;
    engine::Ref<engine::GameObject> Mission6Panel;
    engine::Ref<engine::Text> Mission6DrumText;
    engine::Ref<engine::GameObject> FuelPanel;
    engine::Ref<engine::GameObject> PausePanel;

    void awake() override;
    void start() override;

    // GO buttons of the intro panels.
    void Misison1GO();
    void Misison2GO();
    void Misison3GO();
    void Misison4GO();
    void Misison5GO();
    void Misison6GO();
    // Cancel button of an intro panel.
    void Mission_cancel();
    // Continue buttons of the result panels.
    void MissionComplete();
    void MissionCompleteNOLOADINGAD();
    void MissionFail_Mathod();
    void pausePanelCalled(bool Open);

    // Called by the story missions and the trigger handling.
    void ShowMissionCompletePanel();
    void ShowMission_FAIL_Panel();

  private:
    // GO steps 1 to 3 for the intro panel of PanelIndex; `clear_trigger` false leaves step 3's flag.
    void go_begin(bool clear_trigger);
    void go_end();
    // The shared steps of the three result buttons.
    void close_result(engine::Ref<engine::GameObject>& panel, bool complete);
};

} // namespace game
