// Animator parameters, state entries and parameter-driven transitions.
#include "engine/audio/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {
namespace {

// Parameters sit in one map as doubles tagged with a type, and the typed setters and getters reach
// them through param_for_set and param_for_get, which check the tag. Each frame update() tests the
// transitions against those values. Both update() and play() change state through enter(), which
// restarts the state's clock and tells the listeners.
const char* type_name(Animator::ParamType t) {
    switch (t) {
    case Animator::ParamType::Bool:
        return "bool";
    case Animator::ParamType::Int:
        return "int";
    case Animator::ParamType::Float:
        return "float";
    case Animator::ParamType::Trigger:
        return "trigger";
    }
    return "?";
}

} // namespace

void Animator::declare(const std::string& name, ParamType type) {
    // try_emplace leaves an existing entry alone, so declaring a parameter again keeps its current
    // value and its first type.
    auto [it, added] = params_.try_emplace(name, Param{type, 0.0});
    if (!added && it->second.type != type)
        log("animator " + this->name() + ": parameter " + name + " is already " + type_name(it->second.type));
}

Animator::Param* Animator::param_for_set(const std::string& name, ParamType type) {
    // An unknown name is created with the type asked for, so the mismatch below can only arise for
    // a parameter that already existed.
    auto [it, added] = params_.try_emplace(name, Param{type, 0.0});
    if (it->second.type != type) {
        log("animator " + this->name() + ": parameter " + name + " is " + type_name(it->second.type) +
            ", not " + type_name(type));
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::param_for_get(const std::string& name, ParamType type) const {
    auto it = params_.find(name);
    if (it == params_.end()) {
        log("animator " + this->name() + ": no parameter " + name);
        return nullptr;
    }
    // Only reads are this lenient: set_bool on a trigger is still refused by param_for_set.
    bool ok = it->second.type == type || (type == ParamType::Bool && it->second.type == ParamType::Trigger);
    if (!ok) {
        log("animator " + this->name() + ": parameter " + name + " is " + type_name(it->second.type) +
            ", not " + type_name(type));
        return nullptr;
    }
    return &it->second;
}

void Animator::set_bool(const std::string& name, bool v) {
    if (Param* p = param_for_set(name, ParamType::Bool)) p->value = v ? 1.0 : 0.0;
}
bool Animator::get_bool(const std::string& name) const {
    const Param* p = param_for_get(name, ParamType::Bool);
    return p && p->value != 0.0;
}
void Animator::set_int(const std::string& name, int v) {
    if (Param* p = param_for_set(name, ParamType::Int)) p->value = v;
}
int Animator::get_int(const std::string& name) const {
    const Param* p = param_for_get(name, ParamType::Int);
    return p ? static_cast<int>(p->value) : 0;
}
void Animator::set_float(const std::string& name, float v) {
    if (Param* p = param_for_set(name, ParamType::Float)) p->value = v;
}
float Animator::get_float(const std::string& name) const {
    const Param* p = param_for_get(name, ParamType::Float);
    return p ? static_cast<float>(p->value) : 0.0f;
}
void Animator::set_trigger(const std::string& name) {
    if (Param* p = param_for_set(name, ParamType::Trigger)) p->value = 1.0;
}
void Animator::reset_trigger(const std::string& name) {
    if (Param* p = param_for_set(name, ParamType::Trigger)) p->value = 0.0;
}

void Animator::enter(const std::string& state) {
    current_ = state;
    state_time_ = 0.0f;
    ++state_changed_;
    // Loops over a copy, because a listener may add to on_state_entered and reallocate it; one
    // added now first hears the next entry.
    auto listeners = on_state_entered;
    for (auto& f : listeners)
        if (f) runtime().guarded("animator listener", [&] { f(current_); });
}

void Animator::play(const std::string& state) {
    if (!states.empty() && std::find(states.begin(), states.end(), state) == states.end()) {
        log("animator " + name() + ": no state " + state);
        return;
    }
    enter(state);
}

void Animator::play(int state_index) {
    if (state_index < 0 || state_index >= static_cast<int>(states.size())) {
        log("animator " + name() + ": no state " + std::to_string(state_index));
        return;
    }
    enter(states[static_cast<std::size_t>(state_index)]);
}

void Animator::add_transition(std::string from, std::string to, std::string parameter, bool when) {
    transitions_.push_back({std::move(from), std::move(to), std::move(parameter), when});
}

void Animator::awake() {
    // A state entered by play() before this runs is kept.
    if (current_.empty() && !states.empty()) current_ = states.front(); // the resting state, not an entry
}

void Animator::update() {
    state_time_ += runtime().time().delta_time * speed;
    for (const Transition& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        // Without this, a bool left true would re-enter its target every frame and keep
        // state_time_ at zero.
        if (t.from.empty() && t.to == current_) continue;
        auto it = params_.find(t.parameter);
        // A parameter not yet set or declared just holds the transition back, without the log line
        // param_for_get would write every frame.
        if (it == params_.end()) continue;
        Param& p = it->second;
        // An int of 3 fires when `when` is true; with `when` false it fires only at 0. Triggers
        // ignore `when`.
        bool fire = p.type == ParamType::Trigger ? p.value != 0.0 : (p.value != 0.0) == t.when;
        if (!fire) continue;
        // Used up before enter(), so a listener that sets the same trigger again leaves it pending
        // for a later frame.
        if (p.type == ParamType::Trigger) p.value = 0.0;
        std::string to = t.to; // entering may run listeners that add transitions
        enter(to);
        // Leaving here also matters for safety of the loop: listeners may have grown transitions_,
        // which would invalidate its iterators and t.
        return;
    }
}

} // namespace engine
