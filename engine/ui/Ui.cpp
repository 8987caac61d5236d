// The UI model's behaviour: button, toggle and slider presses, radio groups, and the hit test over the live
// UI.
#include "engine/ui/Ui.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

namespace engine {
namespace {

// Listeners are game code: a fault in one is a log line and the others still hear about the change.
template <class F> void call_listener(const char* what, F&& f) {
    guarded(what, std::forward<F>(f));
}

struct GroupState {
    bool interactable = true;
    bool blocks_raycasts = true;
};

// Starts with both switches true and ANDs in each enabled UiGroup on the object and its ancestors,
// so a switch can only go from true to false and the order of the walk does not matter. An object
// with no groups keeps both true. A disabled group is skipped, but the groups above it still
// count.
GroupState group_state(const GameObject& obj) {
    GroupState out;
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        for (UiGroup* g : t->game_object().get_components<UiGroup>()) {
            if (!g->enabled()) continue;
            out.interactable = out.interactable && g->interactable;
            out.blocks_raycasts = out.blocks_raycasts && g->blocks_raycasts;
        }
    return out;
}

// The first Selectable that is live wins, so a disabled one does not hide another on the same
// object.
Selectable* live_selectable(const GameObject& obj) {
    for (Selectable* s : obj.get_components<Selectable>())
        if (s->is_live()) return s;
    return nullptr;
}

bool has_raycast_image(const GameObject& obj) {
    for (Image* img : obj.get_components<Image>())
        if (img->is_live() && img->raycast_target) return true;
    return false;
}

// A control reacts to a tap or a press only while live and interactable, also through its groups.
bool usable(const Selectable& s) {
    return s.is_live() && s.interactable && group_state(s.game_object()).interactable;
}

} // namespace

void Button::press() {
    if (!usable(*this)) return;
    auto listeners = on_click; // a listener may add or clear listeners
    for (auto& f : listeners)
        if (f) call_listener("button listener", f);
}

void Toggle::set_is_on(bool on) {
    if (on == on_) return;
    // The new state is stored before anyone is told. A listener that sets the same value again
    // returns at the check above, so it cannot start an endless round of calls.
    on_ = on;
    // Turning a toggle off leaves its group alone, so code can leave a group with nothing chosen;
    // only press() refuses that.
    if (on && group >= 0) {
        // Radio group: the siblings of this group go off first, each telling its own listeners.
        std::vector<Toggle*> others;
        // The siblings are gathered before any is switched, because switching runs listeners, and
        // these may change the child list being walked.
        const Transform* parent = transform().parent();
        auto collect = [&](const GameObject& g) {
            for (Toggle* t : g.get_components<Toggle>())
                if (t != this && t->group == group) others.push_back(t);
        };
        if (parent) {
            for (Transform* c : parent->children())
                if (!c->game_object().is_pending_destroy()) collect(c->game_object());
        } else {
            // A toggle without a parent has the root objects of its scene as siblings.
            for (GameObject* r : scene().roots())
                collect(*r);
        }
        // These calls pass false and so skip the group branch, which keeps the recursion one level
        // deep. Siblings already off return at once and tell nobody.
        for (Toggle* t : others)
            t->set_is_on(false);
    }
    // The copy lets a listener change the list during the loop. on_ is read at each call, so if
    // one listener flips the toggle, those after it receive the newer state.
    auto listeners = on_value_changed;
    for (auto& f : listeners)
        if (f) call_listener("toggle listener", [&] { f(on_); });
}

void Toggle::press() {
    if (!usable(*this)) return;
    if (group >= 0 && on_) return; // one of a group always stays chosen
    set_is_on(!on_);
}

namespace {
// std::clamp needs its lower bound first, so the bounds are sorted to let a slider run backwards:
// clamp_to(12, 10, 0) works on 0..10 and gives 10.
float clamp_to(float v, float a, float b) {
    return std::clamp(v, std::min(a, b), std::max(a, b));
}
} // namespace

void Slider::set_value(float v) {
    // NaN compares false with everything, so it would pass through the clamp and then count as a
    // change on each call.
    if (std::isnan(v)) {
        log("slider " + name() + ": value is not a number, ignored");
        return;
    }
    v = clamp_to(v, min_value, max_value);
    // The comparison comes after clamping: with a maximum of 1 and the value already 1, setting 3
    // tells no one.
    if (v == value_) return;
    value_ = v;
    auto listeners = on_value_changed;
    for (auto& f : listeners)
        if (f) call_listener("slider listener", [&] { f(value_); });
}

void Slider::set_value_without_notify(float v) {
    if (std::isnan(v)) {
        log("slider " + name() + ": value is not a number, ignored");
        return;
    }
    value_ = clamp_to(v, min_value, max_value);
}

void Slider::press_at(Vec2 p) {
    if (!usable(*this)) return;
    if (!game_object().get_component<UiRect>()) {
        log("slider " + name() + ": no UiRect to press in");
        return;
    }
    const ui::Box rect = ui::screen_box(game_object());
    float t = rect.w > 0.0f ? std::clamp((p.x - rect.x) / rect.w, 0.0f, 1.0f) : 0.0f;
    set_value(min_value + (max_value - min_value) * t);
}

namespace ui {

std::pair<UiLayer::Band, int> layer_of(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        if (const UiLayer* l = t->game_object().get_component<UiLayer>()) return {l->band, l->order};
    return {UiLayer::Band::Panel, 0};
}

UiLayer::Band band_of(const GameObject& obj) {
    return layer_of(obj).first;
}

namespace {

// The live UI elements in draw order, kept from one look to the next. Only the objects that carry a UI part
// count (the scenes list those), so traffic and props cost the UI nothing; the list is sorted again only
// when the scenes' objects changed (Scene::ui_changes) or a layer the elements draw in was given another
// band or order.
class ElementIndex {
  public:
    const std::vector<GameObject*>& get() {
        Runtime* rt = Runtime::current_ptr();
        if (!rt) {
            order_.clear();
            rt_ = nullptr;
            return order_;
        }
        if (rt != rt_ || &rt->scene() != scene_ || &rt->persistent_scene() != persistent_ ||
            Scene::ui_changes() != changes_ || layers_moved())
            rebuild(*rt);
        return order_;
    }

  private:
    struct Seen {
        const UiLayer* layer;
        UiLayer::Band band;
        int order;
    };
    struct Entry {
        std::pair<UiLayer::Band, int> layer;
        int scene;                       // the active scene's elements before the persistent scene's
        std::vector<std::uint64_t> path; // the root's place among the scene's objects, then child indices
        GameObject* object;
    };

    bool layers_moved() const {
        for (const Seen& s : layers_)
            if (s.layer->band != s.band || s.layer->order != s.order) return true;
        return false;
    }

    void rebuild(Runtime& rt) {
        rt_ = &rt;
        scene_ = &rt.scene();
        persistent_ = &rt.persistent_scene();
        changes_ = Scene::ui_changes();
        layers_.clear();
        entries_.clear();
        for (const Scene* s : {scene_, persistent_})
            for (GameObject* g : s->ui_objects())
                add(*g);
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.scene != b.scene) return a.scene < b.scene;
            return a.path < b.path; // a parent before its children, siblings in order: depth first
        });
        order_.clear();
        for (const Entry& e : entries_)
            order_.push_back(e.object);
    }

    void add(GameObject& g) {
        if (g.is_pending_destroy() || !g.active_in_hierarchy()) return;
        Entry e{{UiLayer::Band::Panel, 0}, 0, {}, &g};
        const UiLayer* layer = nullptr;
        const Transform* t = &g.transform();
        for (;; t = t->parent()) {
            if (!layer) layer = t->game_object().get_component<UiLayer>();
            const Transform* parent = t->parent();
            if (!parent) break;
            const auto& kids = parent->children();
            e.path.push_back(
                static_cast<std::uint64_t>(std::find(kids.begin(), kids.end(), t) - kids.begin()));
        }
        // The walk goes from the roots' objects down: a dying root hides its whole tree.
        const GameObject& root = t->game_object();
        if (root.is_pending_destroy()) return;
        if (&root.scene() == scene_)
            e.scene = 0;
        else if (&root.scene() == persistent_)
            e.scene = 1;
        else
            return;
        e.path.push_back(root.scene_order());
        std::reverse(e.path.begin(), e.path.end());
        if (layer) {
            e.layer = {layer->band, layer->order};
            if (std::none_of(layers_.begin(), layers_.end(), [&](const Seen& s) { return s.layer == layer; }))
                layers_.push_back({layer, layer->band, layer->order});
        }
        entries_.push_back(std::move(e));
    }

    Runtime* rt_ = nullptr;
    const Scene* scene_ = nullptr;
    const Scene* persistent_ = nullptr;
    std::uint64_t changes_ = 0;
    std::vector<Seen> layers_;
    std::vector<Entry> entries_;
    std::vector<GameObject*> order_;
};

ElementIndex& element_index() {
    static ElementIndex index;
    return index;
}

} // namespace

const std::vector<GameObject*>& elements() {
    return element_index().get();
}

std::vector<GameObject*> draw_order() {
    return elements();
}

namespace {
Screen g_screen;
}

Screen screen() {
    return g_screen;
}

void set_screen(Screen s) {
    // Never smaller than the reference: the UI's scale fits the reference screen inside any window.
    g_screen.width = std::max(s.width, UiRect::kReferenceWidth);
    g_screen.height = std::max(s.height, UiRect::kReferenceHeight);
}

float scale_for_window(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    return std::min(w / UiRect::kReferenceWidth, h / UiRect::kReferenceHeight);
}

Screen screen_for_window(int width, int height) {
    const float scale = scale_for_window(width, height);
    return {std::max(UiRect::kReferenceWidth, static_cast<float>(std::max(width, 1)) / scale),
            std::max(UiRect::kReferenceHeight, static_cast<float>(std::max(height, 1)) / scale)};
}

Box place(const UiRect& r, const UiAnchor& a, Screen s) {
    const float dw = s.width - UiRect::kReferenceWidth, dh = s.height - UiRect::kReferenceHeight;
    const float x0 = r.x + a.min.x * dw, x1 = r.x + r.w + a.max.x * dw;
    const float y0 = r.y + a.min.y * dh, y1 = r.y + r.h + a.max.y * dh;
    return {x0, y0, x1 - x0, y1 - y0};
}

UiAnchor anchor_of(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        const UiRect* r = t->game_object().get_component<UiRect>();
        if (!r || !r->anchor) continue;
        if (t == &obj.transform()) return *r->anchor;
        // What lies inside a stretched backdrop keeps to the middle of it along the stretched side.
        UiAnchor a = *r->anchor;
        if (a.min.x != a.max.x) a.min.x = a.max.x = (a.min.x + a.max.x) * 0.5f;
        if (a.min.y != a.max.y) a.min.y = a.max.y = (a.min.y + a.max.y) * 0.5f;
        return a;
    }
    return UiAnchor::centre();
}

std::optional<UiAnchor> anchor_named(std::string_view name) {
    static const std::pair<std::string_view, UiAnchor> kNames[] = {
        {"top-left", UiAnchor::top_left()},
        {"top", UiAnchor::top()},
        {"top-right", UiAnchor::top_right()},
        {"left", UiAnchor::left()},
        {"centre", UiAnchor::centre()},
        {"center", UiAnchor::centre()},
        {"right", UiAnchor::right()},
        {"bottom-left", UiAnchor::bottom_left()},
        {"bottom", UiAnchor::bottom()},
        {"bottom-right", UiAnchor::bottom_right()},
        {"stretch", UiAnchor::stretch()},
        {"stretch-top", UiAnchor{{0, 0}, {1, 0}}},
        {"stretch-bottom", UiAnchor{{0, 1}, {1, 1}}},
    };
    for (const auto& [n, a] : kNames)
        if (n == name) return a;
    return std::nullopt;
}

Box screen_box(const GameObject& obj) {
    const UiRect* r = obj.get_component<UiRect>();
    if (!r) return {};
    return place(*r, anchor_of(obj), g_screen);
}

float group_alpha(const GameObject& obj) {
    float a = 1.0f;
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        for (UiGroup* g : t->game_object().get_components<UiGroup>())
            if (g->enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
    return a;
}

Selectable* hit_test(Vec2 p) {
    const std::vector<GameObject*>& order = elements();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject& g = **it;
        if (!g.get_component<UiRect>() || !screen_box(g).contains(p)) continue;
        Selectable* own = live_selectable(g);
        if (!own && !has_raycast_image(g)) continue;
        GroupState gs = group_state(g);
        if (!gs.blocks_raycasts) continue;
        // The topmost target decides. An icon or backdrop inside a control passes the tap up to that control.
        Selectable* target = own;
        for (const Transform* t = g.transform().parent(); !target && t; t = t->parent())
            target = live_selectable(t->game_object());
        return target && usable(*target) ? target : nullptr;
    }
    return nullptr;
}

Selectable* tap(Vec2 p) {
    Selectable* s = hit_test(p);
    if (!s) return nullptr;
    // Slider::press() is empty because a slider needs the tap position, so sliders are told apart
    // here.
    if (auto* slider = dynamic_cast<Slider*>(s))
        slider->press_at(p);
    else
        s->press();
    return s;
}

Selectable* find_control(const std::string& object_name) {
    for (GameObject* g : elements())
        if (g->name() == object_name)
            if (Selectable* s = live_selectable(*g)) return s;
    return nullptr;
}

std::vector<GameObject*> live_elements() {
    std::vector<GameObject*> out;
    for (GameObject* g : elements())
        if (g->get_component<UiRect>() || g->get_component<Text>() || g->get_component<Image>())
            out.push_back(g);
    return out;
}

} // namespace ui
} // namespace engine
