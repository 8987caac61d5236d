// The controls table: defaults, queries by action, rebinding with swaps, and its entries in the store.
#include "engine/core/Bindings.h"

#include "engine/core/Log.h"
#include "engine/core/Store.h"

#include <sstream>

namespace engine {

namespace {

using K = Key;
// Doubles as the marker for an empty slot, so the queries below skip it before asking Input about
// a key.
constexpr K kNone = Key::Unknown;

// Rows must stand in the order of the Action enum, because action_info indexes by the enum value.
// The order also settles duplicate keys in load, where the earlier row wins. The two trailing
// flags are call_layer, then fixed_first.
const ActionInfo kActions[] = {
    {Action::Throttle, "throttle", "Throttle", {K::W, K::Up}, kNone},
    {Action::Reverse, "reverse", "Brake / reverse", {K::S, K::Down}, kNone},
    {Action::SteerLeft, "steer_left", "Steer left", {K::A, K::Left}, kNone},
    {Action::SteerRight, "steer_right", "Steer right", {K::D, K::Right}, kNone},
    {Action::Handbrake, "handbrake", "Handbrake", {K::Space, kNone}, K::PadRightShoulder},
    {Action::WaterCannon, "water_cannon", "Water cannon on / off", {K::F, kNone}, K::PadX},
    {Action::CannonLeft, "cannon_left", "Cannon left", {K::Q, kNone}, kNone},
    {Action::CannonRight, "cannon_right", "Cannon right", {K::E, kNone}, kNone},
    {Action::CannonUp, "cannon_up", "Cannon up", {K::Z, kNone}, kNone},
    {Action::CannonDown, "cannon_down", "Cannon down", {K::X, kNone}, kNone},
    {Action::AcceptCall, "accept_call", "Accept a call", {K::Enter, kNone}, K::PadA, true},
    {Action::DeclineCall, "decline_call", "Decline a call", {K::Backspace, kNone}, K::PadB, true},
    {Action::GetInOut, "get_in_out", "Get in / out", {K::G, kNone}, K::PadA},
    {Action::Siren, "siren", "Siren", {K::H, kNone}, K::PadY},
    {Action::ResetVehicle, "reset_vehicle", "Back on the wheels", {K::R, kNone}, K::PadBack},
    {Action::BackToRoad, "back_to_road", "Back to the road", {K::T, kNone}, kNone},
    {Action::Map, "map", "City map", {K::M, kNone}, kNone},
    {Action::Pause, "pause", "Pause", {K::P, kNone}, K::PadStart},
    {Action::Back, "back", "Back", {K::Escape, kNone}, K::PadB, false, true},
    {Action::Help, "help", "Controls help", {K::F1, kNone}, kNone},
    {Action::FrameRate, "frame_rate", "Frame rate overlay", {K::F3, kNone}, kNone},
    {Action::Quality, "quality", "Graphics quality", {K::F9, kNone}, kNone},
    {Action::Fullscreen, "fullscreen", "Fullscreen", {K::F11, kNone}, kNone},
    {Action::Screenshot, "screenshot", "Screenshot", {K::F12, kNone}, kNone},
};
// Compares only the number of rows; their order has to be kept by hand.
static_assert(sizeof(kActions) / sizeof(kActions[0]) == kActionCount, "one entry per action");

// Keeps keyboard and gamepad keys apart: PadA is refused in slot 0 and W in the pad slot, while an
// empty slot fits anywhere.
bool slot_kind_fits(int slot, Key k) {
    if (k == kNone) return true;
    return slot == Bindings::kPadSlot ? is_pad_key(k) : !is_pad_key(k);
}

} // namespace

// No range check: Action::Count is not a valid argument.
const ActionInfo& action_info(Action a) {
    return kActions[static_cast<int>(a)];
}

// Matches the exact data name, not the label: "water_cannon" is found, "Water cannon" gives
// nullopt.
std::optional<Action> action_from_name(std::string_view name) {
    for (const ActionInfo& info : kActions)
        if (name == info.name) return info.action;
    return std::nullopt;
}

Bindings::Bindings() {
    reset_to_defaults();
}

void Bindings::reset_to_defaults() {
    for (const ActionInfo& info : kActions)
        table_[static_cast<int>(info.action)] = Binding{info.keys, info.pad};
}

// A slot outside 0 to 2 reads as Unknown instead of indexing past the two keys.
Key Bindings::key(Action a, int slot) const {
    const Binding& b = get(a);
    if (slot == kPadSlot) return b.pad;
    return slot == 0 || slot == 1 ? b.keys[slot] : kNone;
}

// One key is enough, so with W held, pressing Up makes Throttle go down a second time.
bool Bindings::down(const Input& in, Action a) const {
    const Binding& b = get(a);
    for (Key k : {b.keys[0], b.keys[1], b.pad})
        if (k != kNone && in.get_key_down(k)) return true;
    return false;
}

bool Bindings::held(const Input& in, Action a) const {
    const Binding& b = get(a);
    for (Key k : {b.keys[0], b.keys[1], b.pad})
        if (k != kNone && in.get_key(k)) return true;
    return false;
}

// Reports the release of one key even if another still holds the action, so up and held can both
// be true in a frame.
bool Bindings::up(const Input& in, Action a) const {
    const Binding& b = get(a);
    for (Key k : {b.keys[0], b.keys[1], b.pad})
        if (k != kNone && in.get_key_up(k)) return true;
    return false;
}

bool Bindings::raw_down(const Input& in, Action a) const {
    const Binding& b = get(a);
    for (Key k : {b.keys[0], b.keys[1], b.pad})
        if (k != kNone && in.raw_key_down(k)) return true;
    return false;
}

// Unknown has to be turned away first, or every action with an empty slot would count as bound to
// it.
bool Bindings::is_bound(Action a, Key k) const {
    if (k == kNone) return false;
    const Binding& b = get(a);
    return b.keys[0] == k || b.keys[1] == k || b.pad == k;
}

// Hides keys, not the action: masking AcceptCall also hides PadA from GetInOut, which shares the
// button by default.
void Bindings::mask(Input& in, Action a) const {
    const Binding& b = get(a);
    for (Key k : {b.keys[0], b.keys[1], b.pad})
        if (k != kNone) in.mask_key(k);
}

// Looks only within a's layer, so PadA on GetInOut does not clash with AcceptCall. The first match
// in table order is returned.
std::optional<Action> Bindings::clash(Action a, Key k) const {
    if (k == kNone) return std::nullopt;
    const bool layer = action_info(a).call_layer;
    for (const ActionInfo& info : kActions)
        if (info.action != a && info.call_layer == layer && is_bound(info.action, k)) return info.action;
    return std::nullopt;
}

// Refusals come first, then the move within the action, then the swap with another one. Example:
// Siren holds H and slot 0 is set to F, so WaterCannon gets H, Siren gets F and `swapped` names
// WaterCannon.
Bindings::SetResult Bindings::set(Action a, int slot, Key k) {
    SetResult r;
    if (slot < 0 || slot > kPadSlot || !slot_kind_fits(slot, k)) return r;
    // Refuses even the key the slot already holds, so setting Back's slot 0 to Escape returns ok =
    // false.
    if (slot == 0 && action_info(a).fixed_first) return r;
    Binding& mine = table_[static_cast<int>(a)];
    Key& target = slot == kPadSlot ? mine.pad : mine.keys[slot];
    // A copy, because target is a reference that gets overwritten while the old key still has to
    // be handed on.
    const Key old = target;
    r.ok = true;
    if (k == old) return r;
    // The same key in this action's other slot just moves.
    if (slot != kPadSlot && mine.keys[1 - slot] == k) {
        // Throttle with W / Up, slot 0 set to Up, becomes Up / W.
        mine.keys[1 - slot] = old;
        target = k;
        return r;
    }
    // One clashing action is all there can be as long as each key is bound once per layer, which
    // the swap preserves.
    if (auto other = clash(a, k)) {
        Binding& theirs = table_[static_cast<int>(*other)];
        const bool first_fixed = action_info(*other).fixed_first;
        for (int s = 0; s < 2; ++s)
            if (theirs.keys[s] == k) {
                // Returns a fresh result because r.ok is already true. Slot 0 is tested before
                // anything is written, so a refusal leaves both actions unchanged.
                if (s == 0 && first_fixed) return SetResult{}; // Escape stays "back"
                // If the slot was empty, the other action simply loses its key: F put in Siren's
                // empty slot 1 leaves WaterCannon with only PadX.
                theirs.keys[s] = old;
            }
        if (theirs.pad == k) theirs.pad = old;
        r.swapped = other;
    }
    target = k;
    return r;
}

std::string Bindings::keys_label(Action a) const {
    const Binding& b = get(a);
    std::string s;
    for (Key k : b.keys)
        if (k != kNone) s += (s.empty() ? "" : " / ") + key_label(k);
    return s.empty() ? "-" : s;
}

std::string Bindings::pad_label(Action a) const {
    return get(a).pad == kNone ? "-" : key_label(get(a).pad);
}

std::string Bindings::label(Action a) const {
    const Binding& b = get(a);
    std::string s;
    for (Key k : {b.keys[0], b.keys[1], b.pad})
        if (k != kNone) s += (s.empty() ? "" : " / ") + key_label(k);
    return s.empty() ? "-" : s;
}

// Built from the data name, so renaming an action makes load miss its saved entry.
std::string Bindings::store_key(Action a) {
    return std::string("Binding_") + action_info(a).name;
}

namespace {

// The dash keeps three words in each entry, since load tells the slots apart by position. Key
// names must therefore contain no spaces.
std::string slot_name(Key k) {
    return k == kNone ? "-" : key_name(k);
}

} // namespace

void Bindings::save(Store& store) const {
    for (const ActionInfo& info : kActions) {
        const Binding& b = get(info.action);
        const std::string value = slot_name(b.keys[0]) + " " + slot_name(b.keys[1]) + " " + slot_name(b.pad);
        // Deleting also removes a custom entry saved earlier, which load would otherwise bring
        // back.
        if (b == Binding{info.keys, info.pad})
            store.delete_key(store_key(info.action)); // defaults are not written: a later default can change
        else
            store.set_string(store_key(info.action), value);
    }
}

// Works in two passes: first each entry is parsed over the defaults, then duplicates are cleared,
// which needs the whole table in place.
void Bindings::load(Store& store) {
    reset_to_defaults();
    for (const ActionInfo& info : kActions) {
        const std::string key = store_key(info.action);
        if (!store.has_key(key)) continue;
        std::istringstream words(store.get_string(key));
        std::string w[3];
        Binding b;
        // Fewer than three words reject the entry; further words are ignored. Parsing fills a
        // local Binding, so a bad entry never reaches the table half read.
        bool ok = static_cast<bool>(words >> w[0] >> w[1] >> w[2]);
        for (int s = 0; ok && s < 3; ++s) {
            Key k = kNone;
            if (w[s] != "-") {
                auto parsed = key_from_name(w[s]);
                if (!parsed || *parsed == kNone || !slot_kind_fits(s, *parsed)) ok = false;
                if (parsed) k = *parsed;
            }
            (s == kPadSlot ? b.pad : b.keys[s]) = k;
        }
        // A changed first key rejects the whole entry, its other two slots included.
        if (ok && info.fixed_first && b.keys[0] != info.keys[0]) ok = false;
        if (!ok) {
            log("controls: the stored binding " + key + " is unreadable; it keeps its default");
            continue;
        }
        table_[static_cast<int>(info.action)] = b;
    }
    // A store edited by hand may bind one key twice: the later action loses it, so one key never does two
    // things of one layer.
    for (const ActionInfo& info : kActions) {
        Binding& b = table_[static_cast<int>(info.action)];
        // Pointers, so a lost key is cleared in the table itself.
        for (Key* k : {&b.keys[0], &b.keys[1], &b.pad}) {
            if (*k == kNone) continue;
            for (const ActionInfo& earlier : kActions) {
                // Only earlier rows are compared, and those have already given up their own
                // duplicates. If Map's entry names H while Siren keeps its default, Siren stays on
                // H and Map loses it.
                if (earlier.action == info.action) break;
                if (earlier.call_layer == info.call_layer && is_bound(earlier.action, *k)) {
                    // Logged before the slot is cleared, as the message still needs the key's
                    // name.
                    log("controls: " + key_name(*k) + " is bound twice; " + info.name + " lets it go");
                    *k = kNone;
                    break;
                }
            }
        }
    }
}

} // namespace engine
