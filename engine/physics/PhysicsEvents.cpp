// Trigger events: after each step the world finds overlapping trigger pairs and hands enter, stay and exit
// calls to the behaviours of both objects, never from inside the solver.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/internal/PhysicsInternal.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

namespace {

struct TriggerContacts final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* self;
    std::vector<ColliderRecord*> found;

    TriggerContacts(const PhysicsWorld::Impl& i, const btCollisionObject* s) : impl(i), self(s) {}

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool first_is_self = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = first_is_self ? w1 : w0;
        int index = first_is_self ? index1 : index0;
        auto* rec = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer());
        if (!rec) rec = impl.record_of(other->getCollisionObject(), index);
        if (rec && std::find(found.begin(), found.end(), rec) == found.end()) found.push_back(rec);
        return 0;
    }
};

// Behaviours get contact calls also while disabled, as long as their object is active and not dying.
template <class F> void call_behaviours(GameObject& g, const char* what, F&& f) {
    if (g.is_pending_destroy() || !g.active_in_hierarchy()) return;
    Runtime& rt = g.scene().runtime();
    for (Behaviour* b : g.get_components<Behaviour>()) {
        if (b->is_pending_destroy()) continue;
        rt.guarded(what, [&] { f(*b); });
    }
}

} // namespace

void PhysicsWorld::Impl::gather_trigger_events() {
    // Triggers that ride on bodies moved with the step.
    refresh_walks();
    for (ColliderRecord* rp : trigger_walk) {
        ColliderRecord& rec = *rp;
        if (!rec.placed || !rec.object || !rec.body) continue;
        std::uint64_t v = rec.transform->pose_version();
        if (v == rec.version) continue;
        rec.object->setWorldTransform(world_pose(*rec.collider));
        world->updateSingleAabb(rec.object.get());
        rec.version = v;
    }
    // Bodies moved by the step. Only dynamic ones move inside it: kinematic bodies, placed before it, had
    // their bounds refreshed by its own collision pass, and static objects never move by themselves.
    for (Rigidbody::Body* b : dynamic_bodies)
        if (b->rb->isInWorld() && b->rb->isActive()) world->updateSingleAabb(b->rb.get());

    std::map<std::pair<std::uint64_t, std::uint64_t>, Pair> current;
    for (ColliderRecord* rp : trigger_walk) {
        ColliderRecord& rec = *rp;
        if (!rec.placed || !rec.object || rec.object->getUserIndex() != kKindTrigger) continue;
        TriggerContacts cb(*this, rec.object.get());
        if (rec.body) {
            cb.m_collisionFilterGroup = kGroupTriggerBody;
            cb.m_collisionFilterMask = kGroupAll;
        } else {
            // Two things that never move cannot start touching: static triggers look for bodies only.
            cb.m_collisionFilterGroup = kGroupTriggerStatic;
            cb.m_collisionFilterMask = kGroupBody | kGroupKinematic | kGroupTriggerBody;
        }
        world->contactTest(rec.object.get(), cb);
        for (ColliderRecord* other : cb.found) {
            if (other == &rec || !other->placed) continue;
            if (rec.body && other->body == rec.body) continue; // a body's own parts
            if (!rec.body && !other->body) continue;
            std::pair<std::uint64_t, std::uint64_t> key(std::min(rec.serial, other->serial),
                                                        std::max(rec.serial, other->serial));
            if (current.count(key)) continue;
            ColliderRecord* a = rec.serial < other->serial ? &rec : other;
            ColliderRecord* b = a == &rec ? other : &rec;
            current.emplace(key, Pair{Ref<Collider>(a->collider), Ref<Collider>(b->collider)});
        }
    }

    enum Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Ref<Collider> self, other;
    };
    std::vector<Event> events;
    for (auto& [key, pair] : current) {
        Kind k = pairs.count(key) ? Stay : Enter;
        events.push_back({k, pair.a, pair.b});
        events.push_back({k, pair.b, pair.a});
    }
    for (auto& [key, pair] : pairs)
        if (!current.count(key)) {
            events.push_back({Exit, pair.a, pair.b});
            events.push_back({Exit, pair.b, pair.a});
        }
    pairs = std::move(current);

    // Hand out after the step; handlers may switch objects off, move them or make new colliders.
    for (const Event& e : events) {
        Collider* self_c = e.self.get();
        Collider* other_c = e.other.get();
        if (!self_c || !other_c) continue;
        Ref<GameObject> body_object;
        if (Rigidbody* r = find_owner(*self_c); r && &r->game_object() != &self_c->game_object())
            body_object = Ref<GameObject>(&r->game_object());
        auto send = [&](GameObject& g) {
            switch (e.kind) {
            case Enter:
                call_behaviours(g, "on_trigger_enter", [&](Behaviour& b) { b.on_trigger_enter(*other_c); });
                break;
            case Stay:
                call_behaviours(g, "on_trigger_stay", [&](Behaviour& b) { b.on_trigger_stay(*other_c); });
                break;
            case Exit:
                call_behaviours(g, "on_trigger_exit", [&](Behaviour& b) { b.on_trigger_exit(*other_c); });
                break;
            }
        };
        send(self_c->game_object());
        if (GameObject* g = body_object.get(); g && e.other.get()) send(*g);
    }
}

} // namespace engine
