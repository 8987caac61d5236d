// A named, tagged object of a scene: a transform, a list of components, an active flag.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

namespace detail {
// A component as T, or null. dynamic_cast walks the class tree and compares type names; a final class
// needs only a look at the component's own type.
template <class T> T* component_as(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
} // namespace detail

class GameObject final : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    // Where the object stands among its scene's objects: later ones (made or moved in later) are higher.
    std::uint64_t scene_order() const { return scene_order_; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const;
    // Switches the object on or off; components below it become live or stop being live.
    void set_active(bool on);

    // Adds a component. During scene building, awake runs once the builder returns; otherwise at once
    // (when the object is active in the hierarchy).
    template <class T, class... Args> T& add_component(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        if constexpr (std::is_base_of_v<Behaviour, T>)
            static_cast<Behaviour&>(ref).hooks_ = Behaviour::hooks_of<T>();
        attach(std::move(c));
        return ref;
    }

    template <class T> T* get_component() const {
        for (auto& c : components_)
            if (!c->is_pending_destroy())
                if (auto* t = detail::component_as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->is_pending_destroy())
                if (auto* t = detail::component_as<T>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first. Inactive objects are skipped unless include_inactive.
    template <class T> T* get_component_in_children(bool include_inactive = false) const {
        T* found = nullptr;
        visit_depth_first(include_inactive, [&](const GameObject& g) {
            found = g.get_component<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        visit_depth_first(include_inactive, [&](const GameObject& g) {
            for (T* t : g.get_components<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T> T* get_component_in_parent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->game_object().get_component<T>()) return c;
        return nullptr;
    }

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Child objects by name (direct children), or a path "a/b".
    GameObject* find_child(std::string_view path) const;

    // Calls f(object) depth-first from this object while f returns true.
    template <class F> bool visit_depth_first(bool include_inactive, F&& f) const {
        if (!include_inactive && !active_in_hierarchy()) return true;
        if (!f(*this)) return false;
        for (Transform* c : transform_->children())
            if (!c->game_object().visit_depth_first(include_inactive, f)) return false;
        return true;
    }

  private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;
    friend class Component;
    void attach(std::shared_ptr<Component> c);
    void refresh_live_subtree();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool component_pending_ = false; // one of its components waits to be destroyed at the end of the frame
    bool ui_listed_ = false;         // in its scene's list of objects with a UI part
    std::uint64_t scene_order_ = 0;
    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
};

} // namespace engine
