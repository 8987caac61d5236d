// Component life cycle: live means enabled and on an object active in the hierarchy.
#include "engine/core/Component.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

Transform& Component::transform() const {
    return go_->transform();
}
Scene& Component::scene() const {
    return go_->scene();
}
Runtime& Component::runtime() const {
    return go_->scene().runtime();
}
const std::string& Component::name() const {
    return go_->name();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    // During scene building only this flag changes, because refresh_live returns early.
    enabled_ = on;
    refresh_live();
}

void Component::refresh_live() {
    if (destroyed_ || go_->scene().building()) return;
    bool active = go_->active_in_hierarchy();
    if (active && !awoken_) {
        // Set before the call, so a refresh triggered from inside awake() cannot run it again.
        awoken_ = true;
        runtime().guarded("awake", [&] { awake(); });
    }
    // Reads enabled_ and destroyed_ after awake(), which may have changed them: a component that
    // disables itself there gets no on_enable.
    bool should = active && enabled_ && !destroyed_;
    if (should == live_) return;
    // Stored before the hooks run, so a nested refresh compares against the new state and does not
    // repeat the same hook.
    live_ = should;
    auto* b = dynamic_cast<Behaviour*>(this);
    if (should) {
        if (b) runtime().behaviour_live(*b, true);
        runtime().guarded("on_enable", [&] { on_enable(); });
    } else {
        if (b) runtime().behaviour_live(*b, false);
        runtime().guarded("on_disable", [&] { on_disable(); });
    }
}

} // namespace engine
