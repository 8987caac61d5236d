// The banner hooks the ad manager plugs in.
#include "game/core/AdBridge.h"

#include "engine/core/Runtime.h"

namespace game::ad_bridge {

namespace {
// Keeps two replaceable callbacks, one that hides the banner and one that shows it, and runs them
// on request. Each is a function-local static, so it is constructed on first use, whatever order
// other files' globals are set up in.
std::function<void()>& hide_hook() {
    static std::function<void()> f;
    return f;
}
std::function<void()>& show_hook() {
    static std::function<void()> f;
    return f;
}
// Uses the runtime's guarded call when a runtime exists and runs the hook directly otherwise.
void call(const std::function<void()>& f, const char* what) {
    if (!f) return;
    if (auto* rt = engine::Runtime::current_ptr())
        rt->guarded(what, f);
    else
        f();
}
} // namespace

void hide_banner() {
    call(hide_hook(), "banner hide");
}
void show_banner() {
    call(show_hook(), "banner show");
}

void set_banner_hooks(std::function<void()> hide, std::function<void()> show) {
    hide_hook() = std::move(hide);
    show_hook() = std::move(show);
}

void clear_banner_hooks() {
    set_banner_hooks({}, {});
}

} // namespace game::ad_bridge
