// The siren lights' front pair and rear chain.
#include "game/effects/SirensLights.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/looks/LensFlare.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "game/effects/FlashingSetting.h"
#include "game/gameplay/GameManager.h"

namespace game {

using engine::LensFlare;

// The glow component is switched either way; its light and lens are touched only without a fade.
void set_flare_lit(LensFlare& flare, bool on, bool gently) {
    flare.set_enabled(on);
    if (gently) return;
    if (auto* light = flare.game_object().get_component<engine::Light>()) light->set_enabled(on);
    if (auto* lens = flare.game_object().get_component<engine::Shape>()) lens->visible = on;
}

void SirensLights::switch_group(const Flares& flares, bool on) {
    for (const auto& f : flares)
        if (LensFlare* flare = f.get()) set_flare_lit(*flare, on, fade_ > 0.0f);
}

void SirensLights::Left(bool Light) {
    switch_group(RigthFlares, !Light);
    switch_group(LeftFlares, Light);
}

void SirensLights::Rigth(bool Light) {
    switch_group(LeftFlares, !Light);
    switch_group(RigthFlares, Light);
}

// Puts out only the group before it in the chain, so the three must be called in the order 1, 2, 3
// for a single group to stay lit.
void SirensLights::FUNCTION_RL1(bool Light) {
    switch_group(RL3, !Light);
    switch_group(RL1, Light);
}

void SirensLights::FUNCTION_RL2(bool Light) {
    switch_group(RL1, !Light);
    switch_group(RL2, Light);
}

void SirensLights::FUNCTION_RL3(bool Light) {
    switch_group(RL2, !Light);
    switch_group(RL3, Light);
}

// Leaves the timers and flags alone, so while the siren is on the next due step in update puts a
// group out again.
void SirensLights::StopLigthing() {
    for (const Flares* group : {&RigthFlares, &LeftFlares, &RL1, &RL2, &RL3})
        switch_group(*group, true);
}

// Takes each light's present intensity as its full level, so it has to run before ease_lamps has
// scaled any of them.
void SirensLights::apply_fade() {
    eased_.clear();
    for (const Flares* group : {&LeftFlares, &RigthFlares, &RL1, &RL2, &RL3})
        for (const auto& f : *group) {
            LensFlare* flare = f.get();
            if (!flare) continue;
            flare->fade_seconds = fade_;
            if (fade_ <= 0.0f) continue;
            if (auto* lens = flare->game_object().get_component<engine::Shape>()) lens->visible = false;
            if (auto* light = flare->game_object().get_component<engine::Light>()) {
                eased_.push_back({flare, light, light->intensity, flare->enabled() ? 1.0f : 0.0f});
                light->set_enabled(flare->enabled());
            }
        }
}

void SirensLights::ease_lamps() {
    // Only reached when apply_fade listed lamps, which needs a fade above 0, so this never divides
    // by zero. A 0.09 s frame with a 0.45 s fade moves the level by 0.2.
    const float step = runtime().time().delta_time / fade_;
    for (EasedLamp& e : eased_) {
        LensFlare* flare = e.flare.get();
        engine::Light* light = e.light.get();
        if (!flare || !light) continue;
        // The target is the glow's own switch, set by switch_group. With waitt at 0.2 s and a 0.45
        // s fade, a lamp rising from dark gets to about 0.44 before its group is put out, so the
        // front pair never reaches full.
        e.level = engine::move_towards(e.level, flare->enabled() ? 1.0f : 0.0f, step);
        light->intensity = e.full * e.level;
        light->set_enabled(e.level > 0.0f);
    }
}

void SirensLights::start() {
    fade_ = FlashingSetting::reduced() ? kGentleFade : 0.0f;
    apply_fade();
    const float now = static_cast<float>(runtime().time().time);
    xtime = now + waitt;
    wait_time = now + waitt;
}

void SirensLights::update() {
    const float now = static_cast<float>(runtime().time().time);
    GameManager* gm = GameManager::Instance.get();
    const auto& children = transform().children();
    engine::GameObject* glows = children.empty() ? nullptr : &children.front()->game_object();
    // Returns before the timers, so the flags keep their place and, after a pause longer than
    // waitt, the first update with the siren on steps at once.
    if (!gm || !gm->Start_Seiran) {
        if (glows) glows->set_active(false);
        return;
    }
    if (glows && !glows->active_in_hierarchy()) glows->set_active(true);

    if (xtime < now && !Light_flare) {
        Light_flare = true;
        Left(true);
        xtime = now + waitt;
    } else if (xtime < now && Light_flare) {
        Light_flare = false;
        Rigth(true);
        xtime = now + waitt;
    }

    // Needs one rear flag already set, since these branches only pass it on. Moving wait_time past
    // now also fails the two tests below, so the chain advances one group a frame: a step at 10.0
    // s allows the next after 10.2 s.
    if (wait_time < now && Rear_flare_1) {
        Rear_flare_1 = false;
        Rear_flare_2 = true;
        Rear_flare_3 = false;
        FUNCTION_RL1(true);
        wait_time = now + waitt;
    }
    if (wait_time < now && Rear_flare_2) {
        Rear_flare_1 = false;
        Rear_flare_2 = false;
        Rear_flare_3 = true;
        FUNCTION_RL2(true);
        wait_time = now + waitt;
    }
    if (wait_time < now && Rear_flare_3) {
        Rear_flare_1 = true;
        Rear_flare_2 = false;
        Rear_flare_3 = false;
        FUNCTION_RL3(true);
        wait_time = now + waitt;
    }
    if (!eased_.empty()) ease_lamps();
}

} // namespace game
