// Menu views, fade, smoke tint and keyboard navigation.
#include "game/menu/MenuBehaviours.h"

#include "engine/audio/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Material.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/menu/MainMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using namespace engine;

void ToggleCheck::update() {
    const bool on = toggle && toggle->is_on();
    if (auto* img = game_object().get_component<Image>()) img->color.a = on ? 1.0f : 0.0f;
}

void SliderFill::update() {
    Slider* s = slider.get();
    auto* img = game_object().get_component<Image>();
    if (!s || !img) return;
    const float span = s->max_value - s->min_value;
    img->fill_amount = span > 0.0f ? (s->value() - s->min_value) / span : 0.0f;
}

void LevelListView::update() {
    game::MainMenu* m = menu.get();
    if (!m) return;
    for (const game::LevelSetting& level : m->levelSetting) {
        if (Image* lock = level.lockImage.get())
            if (lock->game_object().active_self() != level.locked)
                lock->game_object().set_active(level.locked);
        if (GameObject* entry = level.panel.get())
            if (auto* b = entry->get_component<Button>()) b->interactable = !level.locked;
    }
}

void PaintControlView::late_update() {
    game::MainMenu* m = menu.get();
    GameObject* paint = m ? m->menuGUI.customizeVehicle.get() : nullptr;
    if (paint && m->currentVehicle && m->currentVehicle->Bought && !paint->active_self())
        paint->set_active(true);
}

void QualityButtonView::update() {
    auto* img = game_object().get_component<Image>();
    if (!img) return;
    const bool chosen = app_services().quality_level() == level - 1;
    img->color = chosen ? Color(0.85f, 0.35f, 0.1f, 0.95f) : Color(0.15f, 0.35f, 0.75f, 0.95f);
}

void FadeOverlay::update() {
    Animator* a = animator.get();
    auto* img = game_object().get_component<Image>();
    if (!a || !img) return;
    const float target = a->get_bool("FadeOut") ? 1.0f : 0.0f;
    img->color.a = move_towards(img->color.a, target, runtime().time().unscaled_delta_time / seconds);
}

void RimPaint::update() {
    if (applied_ || !material || !material->has_color("_DiffuseColor")) return;
    material->set_color(material->get_color("_DiffuseColor"));
    applied_ = true;
}

void SmokeTint::update() {
    auto* ps = game_object().get_component<ParticleSystem>();
    if (!ps || !material) return;
    const Color tint = material->get_color("_TintColor");
    ps->start_color = Color(tint.r, tint.g, tint.b, 0.6f);
    ps->end_color = Color(tint.r, tint.g, tint.b, 0.0f);
}

namespace {

// Live, interactable controls in draw order, each with its rect.
std::vector<std::pair<Selectable*, UiRect*>> live_controls() {
    std::vector<std::pair<Selectable*, UiRect*>> out;
    for (GameObject* g : ui::draw_order()) {
        auto* s = g->get_component<Selectable>();
        auto* r = g->get_component<UiRect>();
        if (s && r && s->is_live() && s->interactable && ui::hit_test(r->centre()) == s)
            out.push_back({s, r});
    }
    return out;
}

} // namespace

void MenuKeyboard::start() {
    GameObject& h = scene().create("MenuFocus");
    h.add_component<UiRect>();
    auto& img = h.add_component<Image>(Color(1.0f, 0.85f, 0.2f, 0.35f));
    img.raycast_target = false;
    h.set_active(false);
    highlight_ = &h;
}

void MenuKeyboard::update() {
    Input& in = runtime().input();
    const auto controls = live_controls();
    Selectable* current = focus_.get();
    UiRect* current_rect = nullptr;
    for (const auto& [s, r] : controls)
        if (s == current) current_rect = r;
    if (!current_rect) current = nullptr;

    Vec2 dir{0.0f};
    if (in.get_key_down(Key::Up)) dir = {0, -1};
    if (in.get_key_down(Key::Down)) dir = {0, 1};
    auto* slider = dynamic_cast<Slider*>(current);
    if (!slider) {
        if (in.get_key_down(Key::Left)) dir = {-1, 0};
        if (in.get_key_down(Key::Right)) dir = {1, 0};
    } else {
        const float step = (slider->max_value - slider->min_value) * 0.1f;
        if (in.get_key_down(Key::Left)) slider->set_value(slider->value() - step);
        if (in.get_key_down(Key::Right)) slider->set_value(slider->value() + step);
    }

    if (dir != Vec2(0.0f) && !controls.empty()) {
        if (!current) {
            current = controls.front().first;
            current_rect = controls.front().second;
        } else {
            // The nearest control in that direction, sideways distance counting double.
            float best = std::numeric_limits<float>::max();
            Selectable* next = nullptr;
            UiRect* next_rect = nullptr;
            const Vec2 from = current_rect->centre();
            for (const auto& [s, r] : controls) {
                if (s == current) continue;
                const Vec2 d = r->centre() - from;
                const float along = d.x * dir.x + d.y * dir.y;
                if (along <= 1.0f) continue;
                const float side = std::abs(d.x * dir.y - d.y * dir.x);
                const float score = along + 2.0f * side;
                if (score < best) {
                    best = score;
                    next = s;
                    next_rect = r;
                }
            }
            if (next) {
                current = next;
                current_rect = next_rect;
            }
        }
    }
    if (dir != Vec2(0.0f)) keyboard_used_ = true;
    focus_ = current;
    if (current && in.get_key_down(Key::Enter)) current->press();

    GameObject* h = highlight_.get();
    if (!h) return;
    // A press may have switched panels: a keyboard player keeps a highlight on the new panel's first control.
    const auto now_live = live_controls();
    current = focus_.get();
    const bool still_live =
        std::any_of(now_live.begin(), now_live.end(), [&](const auto& c) { return c.first == current; });
    if (!still_live) {
        current = keyboard_used_ && !now_live.empty() ? now_live.front().first : nullptr;
        focus_ = current;
    }
    bool shown = false;
    for (const auto& [s, r] : now_live)
        if (s == current) {
            auto* hr = h->get_component<UiRect>();
            hr->x = r->x - 4;
            hr->y = r->y - 4;
            hr->w = r->w + 8;
            hr->h = r->h + 8;
            shown = true;
        }
    if (h->active_self() != shown) h->set_active(shown);
}

} // namespace game
