// A piece of behaviour or data attached to a game object. The runtime tells a component when it becomes
// live (its object active in the hierarchy and itself enabled) and when it stops being live.
#pragma once

#include "engine/core/Object.h"

#include <string>

namespace engine {

class GameObject;
class Transform;
class Runtime;
class Scene;

class Component : public Object {
  public:
    ~Component() override = default;

    GameObject& game_object() const { return *go_; }
    Transform& transform() const;
    Scene& scene() const;
    Runtime& runtime() const;
    const std::string& name() const; // the object's name

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool is_live() const { return live_; }

    // Life cycle. awake runs once, the first time the object is active (or at the end of scene building).
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

  protected:
    Component() = default;
    // The UI model's parts (rects, texts, images, controls, layers, modal panels) set this: the scene keeps
    // the objects that carry one in a list of their own, so the UI never walks the rest of the scene.
    bool ui_part_ = false;

  private:
    friend class GameObject;
    friend class Scene;
    friend class Runtime;
    void refresh_live(); // recompute live_ and fire on_enable/on_disable on change
    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool awoken_ = false;
};

} // namespace engine
