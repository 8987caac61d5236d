// What the scene controller asks of the call dispatchers above it, sent through the scene's signals so the
// gameplay never includes the missions (see engine/core/Signal.h).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "kit/RoadTraffic.h"

#include <algorithm>
#include <vector>

namespace game {

// Whether the second call dispatcher has a call accepted, for the direction arrow; it connects when it
// wakes. Unanswered (no dispatcher) reads as no call, and the arrow stays off.
struct SecondCallAccepted {
    bool accepted = false;
};

// The burning fires of the jobs under way, for the traffic to keep its lanes clear of: each dispatcher adds
// its running site when asked. Unanswered, no lane closes.
struct BurningSites {
    std::vector<kit::ClosedArea> areas;

    // How far round a fire's box the lanes close: the road beside the site, where the fire engine stands.
    static constexpr float kClearance = 20.0f;

    // Adds the site's fires that still burn (a child with a collider and flames of its own).
    void add_site(const engine::GameObject* site) {
        if (!site || !site->active_in_hierarchy()) return;
        for (engine::Transform* child : site->transform().children()) {
            engine::GameObject& fire = child->game_object();
            const engine::Collider* box = fire.get_component<engine::Collider>();
            const engine::ParticleSystem* flames = fire.get_component_in_children<engine::ParticleSystem>();
            if (!box || !flames || !fire.active_in_hierarchy() || flames->max_particles() <= 0) continue;
            const engine::Vec3 he = box->half_extents() * child->lossy_scale();
            areas.push_back({child->position(), std::max(he.x, he.z) + kClearance});
        }
    }
};

} // namespace game
