// An animation state machine as plain data: named parameters (bool, int, float, trigger), named states, and
// transitions that parameters fire. What a state looks like (a fade, a bounce) belongs to the scene, which
// listens for state entries and reads the time spent in the state.
#pragma once

#include "engine/core/Behaviour.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Animator final : public Behaviour {
  public:
    enum class ParamType { Bool, Int, Float, Trigger };

    // Parameters come into being when first set (or declared). A get of an unknown parameter, or a set or
    // get of the wrong type, is logged and reads as false / 0.
    void declare(const std::string& name, ParamType type);
    bool has_parameter(const std::string& name) const { return params_.count(name) != 0; }
    void set_bool(const std::string& name, bool v);
    bool get_bool(const std::string& name) const; // also reads whether a trigger is pending
    void set_int(const std::string& name, int v);
    int get_int(const std::string& name) const;
    void set_float(const std::string& name, float v);
    float get_float(const std::string& name) const;
    // A trigger stays set until a transition uses it or it is reset.
    void set_trigger(const std::string& name);
    void reset_trigger(const std::string& name);

    // Declared states; the first is the one the animator starts in. With none declared, any name plays.
    std::vector<std::string> states;
    float speed = 1.0f; // scales the time spent in a state

    // Enters a state at its beginning, also when it is the current one. Unknown states are logged and
    // ignored.
    void play(const std::string& state);
    void play(int state_index);
    const std::string& current_state() const { return current_; }
    float state_time() const { return state_time_; }
    // How many times a state was entered through play() or a transition.
    int state_changed() const { return state_changed_; }

    // From `from` (empty: from any other state) to `to` when the parameter matches: a bool equal to `when`,
    // a pending trigger (used up), an int or float whose being non-zero equals `when`. Checked every frame
    // while the animator is live, in the order added; at most one fires per frame.
    void add_transition(std::string from, std::string to, std::string parameter, bool when = true);
    std::vector<std::function<void(const std::string&)>> on_state_entered;

    void awake() override;
    void update() override;

  private:
    struct Param {
        ParamType type = ParamType::Bool;
        double value = 0.0; // bools and triggers as 0 / 1; every int fits exactly
    };
    struct Transition {
        std::string from, to, parameter;
        bool when = true;
    };
    Param* param_for_set(const std::string& name, ParamType type);
    const Param* param_for_get(const std::string& name, ParamType type) const;
    void enter(const std::string& state);

    std::map<std::string, Param> params_;
    std::vector<Transition> transitions_;
    std::string current_;
    float state_time_ = 0.0f;
    int state_changed_ = 0;
};

} // namespace engine
