// A scene: the objects built by one scene builder, plus per-scene systems such as the physics world.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Runtime;
class Scene;

// A per-scene service stepped by the frame loop (physics, particles). Lower order steps first.
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    virtual int order() const { return 0; }
    virtual void fixed_step(float /*dt*/) {}
    // Once a frame after late hooks and before drawing.
    virtual void frame_step(float /*dt*/) {}
};

// A template for objects made at run time (splash effects, traffic vehicles): builds and returns a root.
using Prefab = std::function<GameObject&(Scene&)>;

class Scene {
  public:
    Scene(Runtime& rt, int build_index, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime& runtime() const { return *rt_; }
    int build_index() const { return build_index_; }
    const std::string& name() const { return name_; }

    GameObject& create(std::string name, Transform* parent = nullptr);
    GameObject& create(std::string name, GameObject& parent) {
        return create(std::move(name), &parent.transform());
    }
    GameObject& instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // Destruction happens at the end of the frame; children go with their parent.
    void destroy(GameObject& obj);
    void destroy(Component& c);

    // Active objects only, like a player looking at the scene.
    GameObject* find(std::string_view name) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    // Any object, active or not, by name.
    GameObject* find_any(std::string_view name) const;
    template <class T> T* find_object_of_type(bool include_inactive = false) const {
        for (auto& o : objects_) {
            if (o->is_pending_destroy() || (!include_inactive && !o->active_in_hierarchy())) continue;
            if (T* c = o->get_component<T>()) return c;
        }
        return nullptr;
    }
    std::vector<GameObject*> roots() const;
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
    // The objects that carry a part of the UI model (a rect, text, image, control, layer or modal panel), in
    // no particular order, dying and inactive ones too: the UI looks only at these.
    const std::vector<GameObject*>& ui_objects() const { return ui_objects_; }

    template <class T> T& system() {
        auto it = systems_.find(typeid(T));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto sys = std::make_unique<T>(*this);
        T& ref = *sys;
        add_system(typeid(T), std::move(sys));
        return ref;
    }
    template <class T> T* find_system() const {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    const std::vector<SceneSystem*>& systems_in_order() const { return ordered_systems_; }

    // The scene's signal for an event type (see Signal.h), made on first use. It goes with the scene, so
    // a scene unload clears every connection and the next scene starts with none.
    template <class Event> Signal<Event>& signal() {
        std::unique_ptr<SignalBase>& slot = signals_[typeid(Event)];
        if (!slot) slot = std::make_unique<Signal<Event>>();
        return static_cast<Signal<Event>&>(*slot);
    }

    // True while the builder runs: awake is deferred until it returns.
    bool building() const { return building_; }

    // How many objects and components were asked to be destroyed so far, in every scene: a count of live
    // things kept beside it only needs a recount when this moved.
    static std::uint64_t destroy_requests() { return destroy_request_counter(); }

    // Moves whenever, in any scene, what the UI's draw order is made of may have changed: objects made
    // (or moved between scenes), destroyed, switched on or off, re-parented, or given a UI part. The UI
    // keeps its sorted elements while this stands still.
    static std::uint64_t ui_changes() { return ui_change_counter(); }
    static void note_ui_change() { ++ui_change_counter(); }

  private:
    friend class Runtime;
    friend class GameObject;
    void add_system(std::type_index t, std::unique_ptr<SceneSystem> s);
    void finish_building();
    void destroy_pending();
    void destroy_all();
    void mark_destroy(GameObject& obj);
    static void end_component(Runtime& rt, Component& c);
    void adopt(std::shared_ptr<GameObject> obj); // moves an object tree here from another scene
    static std::uint64_t& destroy_request_counter() {
        static std::uint64_t n = 0;
        return n;
    }
    static std::uint64_t& ui_change_counter() {
        static std::uint64_t n = 0;
        return n;
    }
    static std::uint64_t next_scene_order() {
        static std::uint64_t n = 0;
        return ++n;
    }

    Runtime* rt_;
    int build_index_;
    std::string name_;
    bool building_ = false;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<GameObject*> ui_objects_;
    std::vector<std::shared_ptr<Component>> pending_awake_;
    bool has_pending_destroy_ = false;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> ordered_systems_;
    std::unordered_map<std::type_index, std::unique_ptr<SignalBase>> signals_;
};

} // namespace engine
