// A panel that freezes the game while it is up.
#include "game/missions/SpeedPanelActive.h"

#include "engine/core/Runtime.h"
#include "game/core/Handles.h"
#include "game/missions/Mission_Manager.h"

namespace game {

namespace {
void show_minimap(bool on) {
    if (Mission_Manager* mm = Mission_Manager::instance.get()) set_active(mm->miniMap, on);
}
} // namespace

void SpeedPanelActive::on_enable() {
    show_minimap(false);
    runtime().set_time_scale(0.0f);
}

void SpeedPanelActive::on_disable() {
    show_minimap(true);
    runtime().set_time_scale(1.0f);
}

} // namespace game
