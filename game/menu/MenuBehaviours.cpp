// Menu views, fade and smoke tint.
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

// Views that poll their source each frame and write what they find into images, objects or
// particles, so nothing has to notify them. Most draw on their own object, while LevelListView and
// PaintControlView reach through the menu to the objects it refers to. They read the menu's
// records and never change them. Most do nothing while a reference is missing, but a tick without
// a toggle goes transparent.
void ToggleCheck::update() {
    const bool on = toggle && toggle->is_on();
    if (auto* img = game_object().get_component<Image>()) img->color.a = on ? 1.0f : 0.0f;
}

void SliderFill::update() {
    Slider* s = slider.get();
    auto* img = game_object().get_component<Image>();
    if (!s || !img) return;
    const float span = s->max_value - s->min_value;
    // The share of the range, not the raw value: 2 on a slider from 1 to 5 fills 0.25. An empty
    // range fills nothing instead of dividing by zero.
    img->fill_amount = span > 0.0f ? (s->value() - s->min_value) / span : 0.0f;
}

void LevelListView::update() {
    game::MainMenu* m = menu.get();
    if (!m) return;
    for (std::size_t i = 0; i < m->levelSetting.size(); ++i) {
        const game::LevelSetting& level = m->levelSetting[i];
        // The level START loads stands out.
        if (GameObject* entry = level.panel.get())
            if (auto* img = entry->get_component<Image>()) {
                const bool picked = static_cast<int>(i) == m->currentLevelNumber;
                const Color want =
                    picked ? Color(0.80f, 0.16f, 0.10f, 0.95f) : Color(0.15f, 0.35f, 0.75f, 0.95f);
                if (!(img->color == want)) img->color = want;
            }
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
    // Buttons count from 1 and the service from 0, so level 1 matches quality 0.
    const bool chosen = app_services().quality_level() == level - 1;
    img->color = chosen ? Color(0.85f, 0.35f, 0.1f, 0.95f) : Color(0.15f, 0.35f, 0.75f, 0.95f);
}

void FadeOverlay::update() {
    Animator* a = animator.get();
    auto* img = game_object().get_component<Image>();
    if (!a || !img) return;
    const float target = a->get_bool("FadeOut") ? 1.0f : 0.0f;
    // The step is the frame's share of the fade: at 1.2 seconds, a 0.12 s frame moves alpha by
    // 0.1.
    img->color.a = move_towards(img->color.a, target, runtime().time().unscaled_delta_time / seconds);
}

void RimPaint::update() {
    // Retries each frame until the material has the colour, then runs once, so later paint is not
    // overwritten.
    if (applied_ || !material || !material->has_color("_DiffuseColor")) return;
    material->set_color(material->get_color("_DiffuseColor"));
    applied_ = true;
}

void SmokeTint::update() {
    auto* ps = game_object().get_component<ParticleSystem>();
    if (!ps || !material) return;
    const Color tint = material->get_color("_TintColor");
    // The tint's own alpha is ignored; smoke goes from 0.6 to clear.
    ps->start_color = Color(tint.r, tint.g, tint.b, 0.6f);
    ps->end_color = Color(tint.r, tint.g, tint.b, 0.0f);
}

} // namespace game
