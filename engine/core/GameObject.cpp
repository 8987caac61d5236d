// Objects: activation, component attachment and child lookup.
#include "engine/core/GameObject.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

// Ties an object to its transform and keeps its components' live state in step with activation and
// attachment. The transform goes straight into components_, already marked awoken, without passing
// through attach. Outside scene building, a switched flag or a new component leads to
// refresh_live; while building, attach only queues the component in pending_awake_ and the subtree
// walk returns at once.
GameObject::GameObject(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene) {
    auto t = std::make_shared<Transform>();
    t->go_ = this;
    t->awoken_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::active_in_hierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->game_object().active_self_) return false;
    return true;
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    Scene::note_ui_change();
    refresh_live_subtree();
}

void GameObject::refresh_live_subtree() {
    if (scene_->building()) return;
    // Copy: hooks may add components or children while we walk.
    auto comps = components_;
    for (auto& c : comps)
        c->refresh_live();
    auto kids = transform_->children();
    for (Transform* k : kids)
        k->game_object().refresh_live_subtree();
}

void GameObject::attach(std::shared_ptr<Component> c) {
    c->go_ = this;
    components_.push_back(c);
    if (c->ui_part_) {
        // An object with several UI parts must enter the scene's list only once.
        if (!ui_listed_) {
            ui_listed_ = true;
            scene_->ui_objects_.push_back(this);
        }
        Scene::note_ui_change();
    }
    if (scene_->building())
        scene_->pending_awake_.push_back(std::move(c));
    else
        c->refresh_live();
}

GameObject* GameObject::find_child(std::string_view path) const {
    Transform* t = transform_->find(path);
    return t ? &t->game_object() : nullptr;
}

} // namespace engine
