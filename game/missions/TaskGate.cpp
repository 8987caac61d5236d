// The one-task-at-a-time rule read off the dispatchers' and the story missions' own state.
#include "game/missions/TaskGate.h"

#include "engine/core/GameObject.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"

namespace game {

namespace {

// A reference that no longer points at an object counts as hidden, so a panel missing from the
// scene never holds the gate shut.
bool shown(const engine::Ref<engine::GameObject>& obj) {
    const engine::GameObject* g = obj.get();
    return g && g->active_self();
}

} // namespace

// A scene without this dispatcher counts as idle rather than busy.
bool TaskGate::first_dispatcher_busy() {
    const CALLSYSTEM* d = CALLSYSTEM::Instance_CallingSystem.get();
    return d && (d->MissionCalled || d->accepted || shown(d->MissionComplete_panel) || d->completing());
}

bool TaskGate::second_dispatcher_busy() {
    const MisisonCallSystem* d = MisisonCallSystem::Instance.get();
    return d && (d->MissionCalled || d->accepted || shown(d->MissionComplete_panel) || d->completing());
}

bool TaskGate::story_busy() {
    const Mission_Panel_system* panels = Mission_Panel_system::instance.get();
    // The panels and the mission manager are asked separately: intros and result panels are up
    // while no mission runs.
    if (panels) {
        if (shown(panels->Mission_completed_panel) || shown(panels->Mission_Fail_Panel)) return true;
        for (const auto& intro : panels->MisisonPanels)
            if (shown(intro)) return true;
    }
    const Mission_Manager* mm = Mission_Manager::instance.get();
    return mm && mm->running();
}

// The argument only picks the overload. The asker's own state is left out, or its pending call
// would block itself.
bool TaskGate::may_ring(const CALLSYSTEM&) {
    return !second_dispatcher_busy() && !story_busy();
}

bool TaskGate::may_ring(const MisisonCallSystem&) {
    return !first_dispatcher_busy() && !story_busy();
}

// Story state is not consulted here; a caller that cares must ask story_busy() as well.
bool TaskGate::rings_open() {
    return !first_dispatcher_busy() && !second_dispatcher_busy();
}

} // namespace game
