// The helicopter, the getaway car, mission 2's finish and the props that ride with the player.
#include "game/missions/StoryBehaviours.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Player_Behaviour.h"
#include "game/missions/Polyline.h"
#include "kit/Minimap.h"

#include <cmath>

namespace game {

using namespace engine;

namespace {

// Moves the story's actors and props according to the state held in Mission_Manager. StoryDirector
// watches the mission objects each frame and turns their switching on or off into started and
// ended, which set up and clear away each mission's props. HeliFlight follows its route, lands and
// then calls HumanMethod, while HeliFinish ends mission 2. GetawayDriver circles its loop until
// the arrest bar, filled by Player_Behaviour, is full, and then pulls over. The routes rely on the
// flat distances of Polyline, and the map goals are added in late_update, after the frame's other
// markers.
game::Mission_Manager* missions() {
    return game::Mission_Manager::instance.get();
}

// Null when the mission manager, its vehicle manager or the current vehicle is missing.
Transform* player_vehicle() {
    game::Mission_Manager* mm = missions();
    game::VehicleManager* vm = mm ? mm->VeH_manager.get() : nullptr;
    return vm ? vm->CurrentPlayer.get() : nullptr;
}

// Takes parents into account, so a goal under a hidden mission group counts as off.
bool on(const Ref<GameObject>& r) {
    GameObject* g = r.get();
    return g && g->active_in_hierarchy();
}

void show(const Ref<GameObject>& r, bool active) {
    if (GameObject* g = r.get()) g->set_active(active);
}

} // namespace

// --- helicopter --------------------------------------------------------------------------------------------

void HeliFlight::on_enable() {
    // Enabling the object restarts the flight from the beginning of the route, so a repeated
    // mission needs no other reset.
    phase_ = Phase::Flying;
    s_ = 0.0f;
    if (!route.empty()) {
        // point_along leaves the heading untouched when the route has a single point, so it needs
        // a valid direction beforehand.
        Vec3 h(0, 0, 1);
        Vec3 p = point_along(route, 0.0f, &h);
        transform().set_position(p + Vec3(0, altitude, 0));
        transform().set_euler_angles(Vec3(0, yaw_of(h), 0));
    }
    if (game::Mission_Manager* mm = missions()) mm->Mission2Com();
}

void HeliFlight::update() {
    const float dt = runtime().time().delta_time;
    const float spin = phase_ == Phase::Landed ? 240.0f : 1400.0f;
    if (GameObject* r = rotor.get()) r->transform().rotate(Vec3(0, spin * dt, 0));
    if (GameObject* r = tail_rotor.get()) r->transform().rotate(Vec3(spin * dt, 0, 0));
    Transform& t = transform();
    switch (phase_) {
    case Phase::Flying: {
        s_ += speed * dt;
        Vec3 h(0, 0, 1);
        Vec3 p = point_along(route, s_, &h);
        t.set_position(p + Vec3(0, altitude, 0));
        // Turns by at most 90 degrees per second, so a corner of the route becomes a turn instead
        // of a snap.
        float yaw = move_towards_angle(t.euler_angles().y, yaw_of(h), 90.0f * dt);
        t.set_euler_angles(Vec3(4.0f, yaw, 0)); // nose down a little in forward flight
        // s_ may run past the end, but point_along clamps it, so the helicopter is at the last
        // route point when landing begins.
        if (s_ >= polyline_length(route)) phase_ = Phase::Landing;
        break;
    }
    case Phase::Landing: {
        Vec3 goal = pad + Vec3(0, 1.2f, 0);
        Vec3 p = t.position();
        Vec3 flat_to(goal.x - p.x, 0, goal.z - p.z);
        Vec3 next = p;
        // Moves sideways at 6 units per second: 3 units away with dt 0.1, the factor is 0.2 and
        // the step 0.6. The min prevents overshooting, and the 0.05 test avoids dividing by a
        // distance near zero.
        if (glm::length(flat_to) > 0.05f) next += flat_to * std::min(1.0f, 6.0f * dt / glm::length(flat_to));
        // The descent runs at its own 5 units per second, whether or not the sideways move has
        // finished.
        next.y = move_towards(p.y, goal.y, 5.0f * dt);
        t.set_position(next);
        t.set_euler_angles(Vec3(0, t.euler_angles().y, 0));
        if (distance(next, goal) < 0.05f) {
            // Changing the phase first means HumanMethod is called once per landing.
            phase_ = Phase::Landed;
            engine::log("Helicopter landed");
            if (game::Mission_Manager* mm = missions()) mm->HumanMethod();
        }
        break;
    }
    case Phase::Landed:
        break;
    }
}

void HeliFinish::on_trigger_enter(Collider& other) {
    // The collider may sit on a child of the vehicle, so the player component is searched for up
    // through the parents.
    if (!other.game_object().get_component_in_parent<game::Player_Behaviour>()) return;
    game::Mission_Manager* mm = missions();
    // The size is tested before entry 1, mission 2's flag, is read.
    if (!mm || mm->MissionActive.size() < 2 || !mm->MissionActive[1]) return;
    // Cleared at once, so a second collider of the same vehicle entering the trigger does not end
    // the mission again.
    mm->MissionActive[1] = false;
    game::VehicleHold::set_drag(player_vehicle(), 5.0f);
    show(mm->Drovik_Canvas, false);
    mm->MissionResult(true);
}

// --- getaway car -------------------------------------------------------------------------------------------

void GetawayDriver::on_enable() {
    s_ = start_s;
    // A negative value means that no stopping place has been chosen yet.
    target_s_ = -1.0f;
    stopped_ = false;
    if (game::Mission_Manager* mm = missions()) mm->ArrestBar_Value = 0.0f;
    show(final_point, false);
    if (Image* bar = arrest_bar.get()) bar->fill_amount = 0.0f;
    pose_at(s_);
    if (auto* rb = game_object().get_component<Rigidbody>()) {
        // Jump to the start rather than sweep there.
        rb->set_kinematic(true);
        transform().set_position(transform().position());
    }
}

void GetawayDriver::pose_at(float s) {
    const float len = polyline_length(loop);
    // Also keeps the fmod below from dividing by zero when the loop is empty.
    if (len <= 0.0f) return;
    Vec3 h(0, 0, 1);
    // s keeps growing over the laps and is wrapped here: with a loop of 100, s = 230 gives the
    // point at 30.
    Vec3 p = point_along(loop, std::fmod(s, len), &h) + Vec3(0, ride_height, 0);
    Quat q = quat_from_euler(Vec3(0, yaw_of(h), 0));
    if (auto* rb = game_object().get_component<Rigidbody>(); rb && rb->is_kinematic() && is_live()) {
        // A live kinematic body is moved through the physics engine, so the move counts as motion
        // for contacts; otherwise the transform is set directly.
        rb->move_position(p);
        rb->move_rotation(q);
    } else {
        transform().set_position_and_rotation(p, q);
    }
}

void GetawayDriver::fixed_update() {
    game::Mission_Manager* mm = missions();
    if (!mm || stopped_) return;
    const float dt = runtime().time().fixed_delta_time;
    const float len = polyline_length(loop);
    if (Image* bar = arrest_bar.get()) bar->fill_amount = clamp01(mm->ArrestBar_Value / kArrestFull);
    // Runs once per chase, because target_s_ is no longer negative afterwards.
    if (target_s_ < 0.0f && mm->ArrestBar_Value >= kArrestFull) {
        // Caught: it pulls over at its stop the next time it gets there.
        target_s_ = stop_s;
        // Adds laps until the stop lies at least 15 units ahead, which leaves room to brake. With
        // a loop of 100, stop_s = 20 and s_ = 250, the target goes 120, 220 and ends at 320.
        while (target_s_ < s_ + 15.0f)
            target_s_ += len;
        show(final_point, true);
        engine::log("Getaway car pulls over");
    }
    float v = speed;
    // Slower through the corners, as a driver would take them.
    Vec3 h_now(0, 0, 1), h_ahead(0, 0, 1);
    point_along(loop, std::fmod(s_, len), &h_now);
    point_along(loop, std::fmod(s_ + 8.0f, len), &h_ahead);
    // Both headings have length 1, so a dot product under 0.9 means that the road turns by more
    // than about 26 degrees within the next 8 units.
    if (glm::dot(h_now, h_ahead) < 0.9f) v = std::min(v, 4.5f);
    if (Transform* car = player_vehicle()) {
        float gap = distance(car->position(), transform().position());
        if (gap > 45.0f) v = 3.0f; // lets a player who fell behind catch up
    }
    // Braking follows the distance left: 10 units away allows a speed of 7, and at the stop 1
    // remains. That last 1 makes the car arrive instead of slowing down forever.
    if (target_s_ >= 0.0f) v = std::min(v, 1.0f + (target_s_ - s_) * 0.6f);
    s_ += v * dt;
    if (target_s_ >= 0.0f && s_ >= target_s_) {
        // Set back onto the target, so the final pose is exactly at the stop; stopped_ then ends
        // further updates.
        s_ = target_s_;
        stopped_ = true;
    }
    pose_at(s_);
}

// --- director ----------------------------------------------------------------------------------------------

void StoryDirector::started(int index) {
    game::Mission_Manager* mm = missions();
    if (!mm) return;
    // The index is the entry in MissionObjects, one less than the mission number.
    switch (index) {
    case 1:
        show(mm->start_Heli, false);
        break;
    case 2: {
        for (std::size_t i = 0; i < mm->Misson1PickUpObj.size(); ++i)
            show(mm->Misson1PickUpObj[i], i == 0);
        // pickup_chain accepts only the entry that `check` points to, so an index left over from
        // an earlier run would make it ignore the first pickup shown here.
        for (auto& obj : scene().objects())
            if (auto* pb = obj->get_component<game::Player_Behaviour>()) pb->check = 0;
        break;
    }
    case 3:
        for (auto& cp : checkpoints4)
            show(cp, true);
        break;
    case 4: {
        for (auto& cp : checkpoints5)
            show(cp, true);
        const int v = game::Prefs::get_int(game::Prefs::kCurrentVehicle);
        // A vehicle number without a rope car is passed over instead of reading outside the list.
        if (v >= 0 && v < static_cast<int>(mm->Rope_Cars.size())) show(mm->Rope_Cars[v], true);
        if (Transform* car = player_vehicle(); car && car->child_count() > 0)
            car->child(0)->game_object().set_active(true);
        break;
    }
    case 5:
        show(mm->RainObject, true);
        break;
    default:
        break;
    }
}

void StoryDirector::ended(int index) {
    game::Mission_Manager* mm = missions();
    if (!mm) return;
    if (index == 4) {
        // Hides the whole list, so the right rope goes away even if the saved vehicle changed
        // during the mission.
        for (auto& r : mm->Rope_Cars)
            show(r, false);
        if (Transform* car = player_vehicle(); car && car->child_count() > 0)
            car->child(0)->game_object().set_active(false);
    }
    if (index == 5) {
        show(mm->RainObject, false);
        show(mm->Directional_Arrow, false);
        for (auto& d : mm->Mission6_drums)
            show(d, false);
    }
}

void StoryDirector::awake() {
    Instance = this;
}

Transform* StoryDirector::next_point() const {
    // A goal shows only while its mission's objects do, so the running mission's goals are the ones on; once
    // the result is given there is nowhere left to go.
    const game::Mission_Manager* mm = missions();
    if (!mm || !mm->running()) return nullptr;
    // Searched from the back, so when several goals are on, the later entry in map_targets wins.
    for (auto it = map_targets.rbegin(); it != map_targets.rend(); ++it)
        if (on(*it)) return &(*it)->transform();
    return nullptr;
}

void StoryDirector::update() {
    game::Mission_Manager* mm = missions();
    if (!mm) return;
    // Starts with everything marked off, so objects that are already on count as started in this
    // pass.
    if (was_on_.size() != mm->MissionObjects.size()) was_on_.assign(mm->MissionObjects.size(), false);
    for (std::size_t i = 0; i < mm->MissionObjects.size(); ++i) {
        bool now = on(mm->MissionObjects[i]);
        // Reacts to the change and not to the state, so started and ended run once per switch,
        // whoever switched the objects.
        if (now && !was_on_[i]) started(static_cast<int>(i));
        if (!now && was_on_[i]) ended(static_cast<int>(i));
        was_on_[i] = now;
    }

    Transform* car = player_vehicle();
    if (!car) return;
    // The rope and the drum racks ride on whichever vehicle the player drives.
    if (carried_by_.get() != &car->game_object()) {
        // Remembered so that the holders are attached again only when the player changes vehicle,
        // not each frame.
        carried_by_ = &car->game_object();
        // Half sizes used for a vehicle that has no box collider.
        float half_len = 2.2f, half_h = 0.7f;
        if (auto* box = car->game_object().get_component<BoxCollider>()) {
            half_len = box->size().z * 0.5f;
            half_h = box->size().y * 0.5f;
        }
        if (GameObject* r = rope_holder.get()) {
            r->transform().set_parent(car, false);
            // Sits 2 units behind the rear end: with the fallback half length of 2.2, z is -4.2.
            r->transform().set_local_position(Vec3(0, -0.2f, -half_len - 2.0f));
            r->transform().set_local_rotation(Quat(1, 0, 0, 0));
        }
        if (GameObject* d = drum_holder.get()) {
            d->transform().set_parent(car, false);
            // Above the roof and a little behind the middle: the fallback sizes give y = 1.15 and
            // z = -0.88.
            d->transform().set_local_position(Vec3(0, half_h + 0.45f, -half_len * 0.4f));
            d->transform().set_local_rotation(Quat(1, 0, 0, 0));
        }
    }
    // Drums stay strapped to their placements while carried.
    const int v = game::Prefs::get_int(game::Prefs::kCurrentVehicle);
    // Stays null for a vehicle number outside 0 to 4, and the drums are then not moved.
    const game::Mission_Manager::Objects* spots = nullptr;
    switch (v) {
    case 0:
        spots = &mm->Drum_positions;
        break;
    case 1:
        spots = &mm->Drum_positon_Jeep02;
        break;
    case 2:
        spots = &mm->Drum_positon_Jeep03;
        break;
    case 3:
        spots = &mm->Drum_positon_Jeep04;
        break;
    case 4:
        spots = &mm->Drum_positon_Jeep05;
        break;
    default:
        break;
    }
    if (spots)
        for (std::size_t i = 0; i < spots->size() && i < mm->Mission6_drums.size(); ++i) {
            GameObject* drum = mm->Mission6_drums[i].get();
            GameObject* spot = (*spots)[i].get();
            // A drum that is switched off keeps its position; one that is on is put back on its
            // spot each frame.
            if (drum && spot && drum->active_self())
                drum->transform().set_position_and_rotation(spot->transform().position(),
                                                            spot->transform().rotation());
        }
    // The position is copied each frame without parenting, so the rain follows the vehicle but
    // does not tilt or turn with it.
    if (GameObject* rain = mm->RainObject.get(); rain && rain->active_self())
        rain->transform().set_position(car->position() + Vec3(0, 16, 0));
    if (GameObject* arrow = mm->Directional_Arrow.get(); arrow && arrow->active_self()) {
        Vec3 at = car->position() + Vec3(0, 4.5f, 0);
        arrow->transform().set_position(at);
        Vec3 to = arrow_target - at;
        to.y = 0;
        // Almost above or below the target there is no clear direction, so the arrow keeps its
        // last one.
        if (glm::length(to) > 0.1f) arrow->transform().set_euler_angles(Vec3(0, yaw_of(to), 0));
    }
}

void StoryDirector::late_update() {
    // The job sites' markers are written during the frame; the story's goals are added after them and its
    // start rings kept apart, so the map tells where a job sends the player from where a story may begin.
    kit::Minimap* map = minimap.get();
    game::Mission_Manager* mm = missions();
    if (!map || !mm || !map->is_live()) return; // a hidden map is not cleared, so nothing is added
    // Only places is rebuilt here; the goals are appended to markers, because clearing that list
    // would remove the job sites' entries.
    map->places.clear();
    for (auto& p : mm->MissionPoints)
        if (on(p)) map->places.push_back(p->transform().position());
    for (auto& t : map_targets)
        if (on(t)) map->markers.push_back(t->transform().position());
}

} // namespace game
