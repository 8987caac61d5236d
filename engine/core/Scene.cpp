// Scene ownership: creation, deferred destruction, lookup and per-scene systems.
#include "engine/core/Scene.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {

// Keeps a scene's objects alive through shared pointers in objects_ and takes them apart in two
// stages. The destroy calls only flag objects and components and raise has_pending_destroy_;
// destroy_pending then runs the closing hooks, unlinks the dead and releases them. Until that pass
// flagged objects stay in objects_, which is why the lookups test is_pending_destroy. Adopting
// moves an object tree in from another scene, and finish_building refreshes the components that
// queued up during building.
Scene::Scene(Runtime& rt, int build_index, std::string name)
    : rt_(&rt), build_index_(build_index), name_(std::move(name)) {
    note_ui_change();
}

Scene::~Scene() {
    // Runs while every member still exists, so the closing hooks can still reach the scene's
    // systems and signals.
    destroy_all();
    note_ui_change();
}

GameObject& Scene::create(std::string name, Transform* parent) {
    auto obj = std::make_shared<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    ref.scene_order_ = next_scene_order();
    objects_.push_back(std::move(obj));
    if (parent) ref.transform().set_parent(parent, false);
    return ref;
}

GameObject& Scene::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    GameObject& g = prefab(*this);
    if (parent) g.transform().set_parent(parent, false);
    // Comes after the parenting because these are world values: set_parent without keep_world
    // leaves the local ones alone, so a pose set earlier would shift with the parent.
    g.transform().set_position_and_rotation(position, rotation);
    return g;
}

void Scene::mark_destroy(GameObject& obj) {
    if (obj.pending_destroy_) return;
    obj.pending_destroy_ = true;
    ++destroy_request_counter();
    note_ui_change();
    for (auto& c : obj.components_)
        c->pending_destroy_ = true;
    for (Transform* k : obj.transform().children())
        mark_destroy(k->game_object());
}

void Scene::destroy(GameObject& obj) {
    if (obj.scene_ != this) {
        obj.scene().destroy(obj);
        return;
    }
    mark_destroy(obj);
    has_pending_destroy_ = true;
}

void Scene::destroy(Component& c) {
    if (dynamic_cast<Transform*>(&c)) return; // a transform goes only with its object
    if (c.go_->scene_ != this) {
        c.go_->scene().destroy(c);
        return;
    }
    // A component already flagged, alone or with its object, is not counted again.
    if (!c.pending_destroy_) {
        ++destroy_request_counter();
        note_ui_change();
    }
    c.pending_destroy_ = true;
    c.go_->component_pending_ = true;
    has_pending_destroy_ = true;
}

// on_disable runs only for a component that was live, and on_destroy only for one that had awoken.
// destroyed_ is set last, so both hooks still see the component as not destroyed.
void Scene::end_component(Runtime& rt, Component& c) {
    if (c.destroyed_) return;
    if (c.live_) {
        c.live_ = false;
        if (auto* b = dynamic_cast<Behaviour*>(&c)) rt.behaviour_live(*b, false);
        rt.guarded("on_disable", [&] { c.on_disable(); });
    }
    if (c.awoken_) rt.guarded("on_destroy", [&] { c.on_destroy(); });
    if (auto* b = dynamic_cast<Behaviour*>(&c)) rt.forget_behaviour(*b);
    c.destroyed_ = true;
}

void Scene::destroy_pending() {
    if (!has_pending_destroy_) return;
    // Cleared before any hook runs, so a destroy call made inside one raises it again for the next
    // pass.
    has_pending_destroy_ = false;
    // Hold everything that dies until the end, so hooks can still look at their neighbours.
    std::vector<std::shared_ptr<Object>> graveyard;
    // Whole objects first.
    std::vector<GameObject*> dying;
    for (auto& o : objects_)
        if (o->pending_destroy_ && !o->destroyed_) dying.push_back(o.get());
    for (GameObject* g : dying) {
        // Walks a copy, since a hook may add components and so move the vector.
        for (auto& c : std::vector(g->components_))
            end_component(*rt_, *c);
    }
    // A separate loop, so no object here reads as destroyed until the hooks of all the dying ones
    // have run. Only the top of a dying tree leaves its parent; links inside the tree stay.
    for (GameObject* g : dying) {
        g->destroyed_ = true;
        Transform& t = g->transform();
        if (t.parent_ && !t.parent_->game_object().pending_destroy_) t.detach_from_parent();
    }
    // Then single components on surviving objects: only those with one waiting (or that were marked whole
    // by a hook above) have any.
    for (auto& o : objects_) {
        if (o->destroyed_ || !(o->component_pending_ || o->pending_destroy_)) continue;
        o->component_pending_ = false;
        auto& comps = o->components_;
        for (auto& c : std::vector(comps))
            if (c->pending_destroy_ && !c->destroyed_) end_component(*rt_, *c);
        for (auto& c : comps)
            if (c->destroyed_) graveyard.push_back(c);
        std::erase_if(comps, [](auto& c) { return c->destroyed_; });
    }
    // These plain pointers own nothing, so they must go before the objects are released.
    std::erase_if(ui_objects_, [](GameObject* g) { return g->destroyed_; });
    std::erase_if(objects_, [&](auto& o) {
        if (!o->destroyed_) return false;
        graveyard.push_back(o);
        return true;
    });
    note_ui_change();
    pending_awake_.erase(
        std::remove_if(pending_awake_.begin(), pending_awake_.end(), [](auto& c) { return c->destroyed_; }),
        pending_awake_.end());
}

void Scene::destroy_all() {
    for (auto& o : objects_)
        mark_destroy(*o);
    has_pending_destroy_ = true;
    destroy_pending();
    // Follows the objects, whose hooks may still ask for a system.
    systems_.clear();
    ordered_systems_.clear();
}

void Scene::finish_building() {
    building_ = false;
    // Taken into a local so that components queued during refresh_live cannot disturb the loop.
    auto pending = std::move(pending_awake_);
    pending_awake_.clear();
    for (auto& c : pending)
        if (!c->destroyed_) c->refresh_live();
}

void Scene::adopt(std::shared_ptr<GameObject> obj) {
    std::vector<GameObject*> tree;
    obj->visit_depth_first(true, [&](const GameObject& g) {
        tree.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (GameObject* g : tree) {
        Scene* from = g->scene_;
        auto it =
            std::find_if(from->objects_.begin(), from->objects_.end(), [&](auto& p) { return p.get() == g; });
        if (it == from->objects_.end()) continue;
        objects_.push_back(*it);
        from->objects_.erase(it);
        g->scene_ = this;
        // A fresh number keeps scene_order_ rising along objects_, to whose end the object was
        // just added.
        g->scene_order_ = next_scene_order();
        if (g->ui_listed_) {
            std::erase(from->ui_objects_, g);
            ui_objects_.push_back(g);
        }
    }
    note_ui_change();
}

// Scans in objects_ order, so among equal names the one added first wins. Skipping flagged objects
// lets a replacement made in the same frame be found.
GameObject* Scene::find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->is_pending_destroy() && o->name() == name && o->active_in_hierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::find_any(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->is_pending_destroy() && o->name() == name) return o.get();
    return nullptr;
}

GameObject* Scene::find_with_tag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->is_pending_destroy() && o->tag() == tag && o->active_in_hierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->is_pending_destroy() && o->tag() == tag && o->active_in_hierarchy()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->is_pending_destroy()) out.push_back(o.get());
    return out;
}

// The map owns the system; ordered_systems_ only points at it. The type must not be registered
// yet, because emplace would keep the old entry; system() looks first. Equal orders keep the order
// of adding: a new 0 joining 0 and 5 lands between them.
void Scene::add_system(std::type_index t, std::unique_ptr<SceneSystem> s) {
    SceneSystem* raw = s.get();
    systems_.emplace(t, std::move(s));
    ordered_systems_.push_back(raw);
    std::stable_sort(ordered_systems_.begin(), ordered_systems_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
}

} // namespace engine
