// Focus, presses and the back key over the modal panel on top; action buttons when none is up.
#include "engine/ui/Navigator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

namespace {

GameObject* topmost_modal() {
    GameObject* top = nullptr;
    for (GameObject* g : elements())
        if (Modal* m = g->get_component<Modal>(); m && m->enabled()) top = g;
    return top;
}

UiRect* rect_of(Selectable* s) {
    return s ? s->game_object().get_component<UiRect>() : nullptr;
}

// The nearest control from `from` in a direction, sideways distance counting double.
Selectable* step(const std::vector<Selectable*>& controls, Selectable* from, Vec2 dir) {
    UiRect* fr = rect_of(from);
    if (!fr) return nullptr;
    const Vec2 origin = ui::screen_box(fr->game_object()).centre();
    Selectable* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    for (Selectable* s : controls) {
        if (s == from) continue;
        const Vec2 d = ui::screen_box(s->game_object()).centre() - origin;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0f) continue;
        const float score = along + 2.0f * std::fabs(d.x * dir.y - d.y * dir.x);
        if (score < best_score) {
            best_score = score;
            best = s;
        }
    }
    return best;
}

// Keys the UI leaves to everyone even while a panel has the focus: the help and the window's own keys.
constexpr Action kGlobalActions[] = {Action::Help, Action::FrameRate, Action::Quality, Action::Fullscreen,
                                     Action::Screenshot};

} // namespace

std::vector<Selectable*> panel_controls(const GameObject& panel) {
    std::vector<Selectable*> out;
    for (GameObject* g : draw_order()) {
        if (g != &panel && !g->transform().is_child_of(panel.transform())) continue;
        auto* rect = g->get_component<UiRect>();
        if (!rect) continue;
        for (Selectable* s : g->get_components<Selectable>()) {
            if (!s->is_live() || !s->interactable) continue;
            if (hit_test(ui::screen_box(*g).centre()) == s) out.push_back(s);
            break;
        }
    }
    return out;
}

Modal& mark_modal(GameObject& panel) {
    if (Modal* m = panel.get_component<Modal>()) return *m;
    return panel.add_component<Modal>();
}

Navigator& navigator() {
    static Navigator n;
    return n;
}

Selectable* Navigator::focused() const {
    return panel_.get() ? focus_.get() : nullptr;
}

GameObject* Navigator::panel() const {
    return panel_.get();
}

void Navigator::focus(Selectable* s) {
    focus_ = s;
}

void Navigator::frame(Runtime& rt) {
    Input& in = rt.input();
    const Bindings& b = rt.bindings();
    GameObject* top = topmost_modal();

    // The left stick moves one step per push, like a d-pad press.
    const float sx = in.raw_axis(axes::kSteer), sy = in.raw_axis(axes::kForward);
    const int dir_x = sx > 0.5f ? 1 : (sx < -0.5f ? -1 : 0);
    const int dir_y = sy > 0.5f ? -1 : (sy < -0.5f ? 1 : 0); // stick up is screen up
    const bool stick_x = dir_x != 0 && dir_x != stick_x_;
    const bool stick_y = dir_y != 0 && dir_y != stick_y_;
    stick_x_ = dir_x;
    stick_y_ = dir_y;

    if (!top) {
        panel_.reset();
        focus_.reset();
        // Buttons that answer an action (a ringing call's answers) while nothing has the focus.
        for (GameObject* g : draw_order()) {
            auto* rect = g->get_component<UiRect>();
            if (!rect) continue;
            for (const auto& c : g->components()) {
                auto* kb = dynamic_cast<KeyButton*>(c.get());
                if (!kb || !c->enabled() || c->is_pending_destroy()) continue;
                Selectable* s = hit_test(ui::screen_box(*g).centre());
                if (!s || &s->game_object() != g) break;
                if (!b.down(in, kb->key_action())) continue;
                b.mask(in, kb->key_action());
                kb->key_pressed();
            }
        }
        return;
    }

    Modal* modal = top->get_component<Modal>();
    const auto controls = panel_controls(*top);
    const bool new_panel = panel_.get() != top;
    panel_ = top;
    Selectable* current = focus_.get();
    if (new_panel || std::find(controls.begin(), controls.end(), current) == controls.end()) {
        current = nullptr;
        if (Selectable* f = modal->first.get();
            f && std::find(controls.begin(), controls.end(), f) != controls.end())
            current = f;
        else if (!controls.empty())
            current = controls.front();
    }

    Vec2 dir{0.0f};
    const bool up = in.raw_key_down(Key::Up) || in.raw_key_down(Key::PadUp) || (stick_y && dir_y < 0);
    const bool down = in.raw_key_down(Key::Down) || in.raw_key_down(Key::PadDown) || (stick_y && dir_y > 0);
    const bool left = in.raw_key_down(Key::Left) || in.raw_key_down(Key::PadLeft) || (stick_x && dir_x < 0);
    const bool right =
        in.raw_key_down(Key::Right) || in.raw_key_down(Key::PadRight) || (stick_x && dir_x > 0);
    if (!modal->navigate) current = nullptr;
    if (up) dir = {0, -1};
    if (down) dir = {0, 1};
    if (auto* slider = dynamic_cast<Slider*>(current); slider && (left || right)) {
        const float span = slider->max_value - slider->min_value;
        slider->set_value(slider->value() + (right ? 0.1f : -0.1f) * span);
    } else if (left) {
        dir = {-1, 0};
    } else if (right) {
        dir = {1, 0};
    }
    if (dir != Vec2(0.0f) && current)
        if (Selectable* next = step(controls, current, dir)) current = next;
    focus_ = current;

    const bool press = in.raw_key_down(Key::Enter) || in.raw_key_down(Key::PadA);
    bool back = b.raw_down(in, Action::Back);
    for (Action a : modal->back_actions)
        back = back || b.raw_down(in, a);
    // Everything behind the panel loses the keys; Back goes on only where the panel has nothing to close,
    // and the help and window keys always do.
    in.mask_all_keys();
    for (Action a : kGlobalActions)
        for (int slot = 0; slot <= Bindings::kPadSlot; ++slot)
            if (Key k = b.key(a, slot); k != Key::Unknown) in.unmask_key(k);
    if (back && modal->on_back) {
        auto close = modal->on_back; // closing may destroy the panel and its component
        close();
    } else if (back) {
        for (int slot = 0; slot <= Bindings::kPadSlot; ++slot)
            if (Key k = b.key(Action::Back, slot); k != Key::Unknown) in.unmask_key(k);
    } else if (press && current) {
        current->press();
    }
}

} // namespace engine::ui
