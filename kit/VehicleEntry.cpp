// Getting in and out of a vehicle: walker placement at the door, the enter radius, the follow camera switch.
#include "kit/VehicleEntry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/FollowCamera.h"
#include "kit/Walker.h"

#include <cmath>

using namespace engine;

namespace kit {

namespace {
// The door spot looks for ground from a little above the vehicle's height to well below it.
constexpr float kProbeUp = 1.5f;
constexpr float kProbeDown = 4.0f;
} // namespace

Vec3 VehicleEntry::exit_point() const {
    const Transform& t = transform();
    Vec3 door = t.transform_point(door_offset);
    // A tilted vehicle must not put the walker in the air: start from the vehicle's own height.
    Vec3 spot(door.x, t.position().y, door.z);
    if (const PhysicsWorld* world = scene().find_system<PhysicsWorld>()) {
        const float bottom = spot.y - kProbeDown;
        Vec3 origin = spot + kUp * kProbeUp;
        for (int i = 0; i < 4 && origin.y > bottom; ++i) {
            auto hit = world->raycast(origin, -kUp, origin.y - bottom);
            if (!hit || !hit->collider) break;
            const Transform& ht = hit->collider->transform();
            bool ours = ht.is_child_of(t) || (walker && ht.is_child_of(walker->transform()));
            if (!ours) return Vec3(spot.x, hit->point.y, spot.z);
            origin = hit->point - kUp * 0.01f;
        }
    }
    return spot;
}

void VehicleEntry::get_out() {
    if (GameObject* w = walker.get()) {
        Vec3 fwd = transform().forward();
        float yaw = (std::abs(fwd.x) + std::abs(fwd.z) > 1e-4f) ? yaw_of(fwd) : 0.0f;
        w->transform().set_position_and_rotation(exit_point(), angle_axis(yaw, kUp));
        w->set_active(true);
        if (Walker* wk = w->get_component<Walker>()) {
            wk->set_enabled(true);
            wk->set_yaw(yaw);
        }
    }
    if (GameObject* cam = camera.get()) cam->set_active(false);
    inside_ = false;
}

bool VehicleEntry::within_reach() const {
    if (inside_) return true;
    const GameObject* w = walker.get();
    return !w || !w->active_in_hierarchy() ||
           distance(w->transform().position(), transform().position()) <= enter_radius;
}

bool VehicleEntry::get_in() {
    if (inside_) return true;
    if (!within_reach()) return false;
    GameObject* w = walker.get();
    if (w) w->set_active(false);
    inside_ = true;
    if (GameObject* cam = camera.get()) {
        if (FollowCamera* fc = cam->get_component<FollowCamera>()) fc->target = &transform();
        cam->set_active(true); // the camera snaps behind the vehicle as it comes on
        if (FollowCamera* fc = cam->get_component<FollowCamera>(); fc && fc->is_live()) fc->snap();
    }
    return true;
}

} // namespace kit
