// The player's controls: one table from each action of the game (throttle, water cannon, pause, back...)
// to up to two keyboard keys and one gamepad button. Everything that reacts to a key asks this table, by
// action, instead of naming keys: the window (its F-keys), the city's driving keys, the walker, the UI's
// back key and on-screen buttons that show the key they answer to. The runtime owns the table
// (`runtime().bindings()`); it is read from the store when the store is set and written back by whoever
// changes it (the settings panel), under "Binding_<action name>".
//
//   Bindings& b = runtime().bindings();
//   if (b.down(in, Action::Siren)) ...          // went down this frame, from a key or the gamepad
//   if (b.held(in, Action::Throttle)) ...       // held now
//   b.label(Action::WaterCannon)                // "F / Pad X": what a button or the help shows
//   action_from_name("water_cannon")            // Action::WaterCannon, for actions named in data
//
// Gamepad buttons are keys of their own in the input snapshot (Key::PadA ... Key::PadRight), so a binding is
// just keys; `pad` is the one gamepad key. Sticks and triggers are input axes and are not bound here.
#pragma once

#include "engine/core/Input.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Store;

enum class Action {
    Throttle,
    Reverse,
    SteerLeft,
    SteerRight,
    Handbrake,
    WaterCannon,
    CannonLeft,
    CannonRight,
    CannonUp,
    CannonDown,
    AcceptCall,
    DeclineCall,
    GetInOut,
    Siren,
    ResetVehicle,
    BackToRoad,
    Map,
    Pause,
    Back,
    Help,
    FrameRate,
    Quality,
    Fullscreen,
    Screenshot,
    Count
};

constexpr int kActionCount = static_cast<int>(Action::Count);

// What the table knows of an action besides its current keys.
struct ActionInfo {
    Action action;
    const char* name;  // "throttle": the store key's suffix and the name data files use
    const char* label; // "Throttle": what the settings and the help show
    std::array<Key, 2> keys;
    Key pad;
    // Actions of the call layer answer only while a call rings, and then before the others: the gamepad's
    // A accepts a ringing call and otherwise gets in, so the two layers may share a button.
    bool call_layer = false;
    // The first key cannot be changed (Escape is always "back", as a phone's back button is).
    bool fixed_first = false;
};

const ActionInfo& action_info(Action a);
std::optional<Action> action_from_name(std::string_view name);

class Bindings {
  public:
    Bindings(); // the defaults

    struct Binding {
        std::array<Key, 2> keys{Key::Unknown, Key::Unknown};
        Key pad = Key::Unknown;
        bool operator==(const Binding&) const = default;
    };

    const Binding& get(Action a) const { return table_[static_cast<int>(a)]; }
    // Key slot 0 or 1, or the gamepad button (slot 2).
    Key key(Action a, int slot) const;
    static constexpr int kPadSlot = 2;

    // The action's keys or gamepad button: went down this frame, is held, went up.
    bool down(const Input& in, Action a) const;
    bool held(const Input& in, Action a) const;
    bool up(const Input& in, Action a) const;
    // The same, ignoring what the UI took this frame.
    bool raw_down(const Input& in, Action a) const;
    // Whether k is one of the action's keys or its gamepad button.
    bool is_bound(Action a, Key k) const;
    // Hides the action's keys from the rest of the frame (someone answered it).
    void mask(Input& in, Action a) const;

    // Binds k to a slot (0, 1: keys; kPadSlot: the gamepad button; a pad key belongs there and a keyboard key
    // in 0 or 1). Where another action of the same layer already uses k, that action takes the key this
    // slot held before (a swap); the swapped action is returned. Unknown clears the slot. Refused (false in
    // `ok`) for a fixed slot or a key of the wrong kind.
    struct SetResult {
        bool ok = false;
        std::optional<Action> swapped;
    };
    SetResult set(Action a, int slot, Key k);
    // The action that uses k in the same layer as `a`, other than `a` itself.
    std::optional<Action> clash(Action a, Key k) const;
    void reset_to_defaults();

    // "W / Up", "Space", "F1", "-": the keys, for buttons and the help; `pad_label` the gamepad button.
    std::string keys_label(Action a) const;
    std::string pad_label(Action a) const;
    // Keys and gamepad button together: "F / Pad X".
    std::string label(Action a) const;

    // The store: "Binding_<name>" holds the keys and the pad button as names, "w up pad_x" ("-" for an
    // empty slot). Missing or unreadable entries keep the default (an unreadable one says so on the log).
    void load(Store& store);
    void save(Store& store) const;
    static std::string store_key(Action a);

  private:
    std::array<Binding, kActionCount> table_;
};

} // namespace engine
