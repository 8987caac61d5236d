// The activation utilities.
#include "game/effects/ActivationUtilities.h"

#include "engine/core/Scene.h"
#include "game/core/Handles.h"

namespace game {

void instnew::on_enable() {
    invoke(&instnew::timer_done, ti);
}

// The pending call to timer_done is the timer's only state; no flag is kept beside it.
bool instnew::timer_running() const {
    return is_invoking(&instnew::timer_done);
}

void enabla::start() {
    set_active(o1, true);
}

void enabledeact::on_enable() {
    set_active(refuel, false);
}

void ondisabled::on_disable() {
    // The check keeps an object already marked for destruction from being submitted again.
    if (!game_object().is_pending_destroy()) scene().destroy(game_object());
}

} // namespace game
