// Target choice, pivot placement and minimap route for the direction arrow.
#include "game/missions/MissionArrowTarget.h"

#include "engine/core/Checked.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/Mission2DArrowDirection.h"
#include "game/missions/StoryBehaviours.h"
#include "kit/LaneRoute.h"
#include "kit/Minimap.h"

#include <cmath>

namespace game {

// Each frame, update settles on one goal transform and hands it to the direction arrow, the panel
// and the minimap route. This method stores the player's pick together with what pick_running
// returned at that moment, and update drops the pick once that answer changes, the place is gone
// or the player is near. The pick is static state, so it can be set without an instance at hand.
void MissionArrowTarget::set_waypoint(engine::Transform* place) {
    waypoint_ = place;
    picked_ = place != nullptr;
    running_at_pick_ = place ? pick_running() : nullptr;
}

engine::Transform* MissionArrowTarget::pick() {
    if (engine::Transform* w = waypoint_.get()) return w;
    return pick_running();
}

// The order is the priority. An accepted call whose index is out of range or whose site is gone
// does not end the search but falls through to the next source.
engine::Transform* MissionArrowTarget::pick_running() {
    if (CALLSYSTEM* calls = CALLSYSTEM::Instance_CallingSystem.get(); calls && calls->accepted)
        if (engine::in_range(calls->FireMission, calls->RandomMission))
            if (engine::GameObject* site = calls->FireMission[std::size_t(calls->RandomMission)].get())
                return &site->transform();
    if (MisisonCallSystem* second = MisisonCallSystem::Instance.get())
        if (engine::GameObject* site = second->running_site()) return &site->transform();
    if (StoryDirector* story = StoryDirector::Instance.get()) return story->next_point();
    return nullptr;
}

void MissionArrowTarget::update() {
    Mission2DArrowDirection* a = arrow.get();
    if (!a) return;
    GameManager* gm = GameManager::Instance.get();
    engine::Transform* player = gm ? gm->Current_Player.get() : nullptr;
    // waypoint_ reads null both for no pick and for a place that has gone; picked_ tells the two
    // apart.
    if (picked_) {
        engine::Transform* w = waypoint_.get();
        const bool reached = w && player && glm::length(w->position() - player->position()) < reach_distance;
        if (!w || reached || pick_running() != running_at_pick_.get()) set_waypoint(nullptr);
    }
    engine::Transform* goal = pick();
    a->target = goal;
    set_active(panel, goal != nullptr);
    kit::Minimap* map = minimap.get();
    if (!goal) {
        if (map) map->route.clear();
        // Forgetting the goal makes the next one route at once, even if it is the same place.
        routed_to_ = nullptr;
        return;
    }
    // The pivot rides on the player's vehicle (or the walker), so its local heading is the bearing.
    if (engine::Transform* pivot = a->CharacterCamPositionPoint.get(); pivot && player) {
        if (pivot->parent() != player) pivot->set_parent(player);
        pivot->set_local_position({0.0f, 1.0f, 0.0f});
        pivot->set_local_euler_angles({0.0f, 0.0f, 0.0f});
    }
    since_route_ += runtime().time().delta_time;
    // A changed goal is routed immediately, an unchanged one every route_every seconds.
    if (map && lanes && player && (since_route_ >= route_every || routed_to_.get() != goal)) {
        since_route_ = 0.0f;
        routed_to_ = goal;
        map->route = kit::shortest_route(*lanes, player->position(), player->forward(), goal->position());
    }
}

} // namespace game
