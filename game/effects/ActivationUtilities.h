// Small switches that scenes put on objects: a timer holder (instnew), a shower of one object at the first
// frame (enabla), a hider of the refuelling object whenever its own object comes on (enabledeact), and an
// object that is destroyed once it is switched off (ondisabled).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

// Each time it is enabled it starts a timer of `ti` seconds whose end does nothing.
class instnew : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> thisjoy; // kept for the scenes; nothing reads it
    float ti = 0.0f;

    void on_enable() override;
    bool timer_running() const;

  private:
    void timer_done() {}
};

// Shows `o1` at its first frame.
class enabla : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> o1;
    void start() override;
};

// Hides `refuel` each time it is enabled.
class enabledeact : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> refuel;
    void on_enable() override;
};

// Destroys its own object each time it is disabled (its object, or a parent, hidden), at the end of the
// frame.
class ondisabled : public engine::Behaviour {
  public:
    void on_disable() override;
};

} // namespace game
