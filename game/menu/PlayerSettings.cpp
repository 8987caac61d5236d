// Volumes, window, key bindings and the controls help, stored as they change.
#include "game/menu/PlayerSettings.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Store.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace game {

namespace {

using engine::Action;

// Applies and stores the volumes, the window and the key bindings, and writes the help from the
// bindings in force. The store holds the truth for volume and window: handlers write their key,
// and the display mode is read back from it whenever it is needed. awake sets the sound before
// start fills the controls. Rebinding spans frames: Rebind notes the action, slot and frame,
// update waits for a fitting key, and end_capture gives the panel its normal navigation back.
// KeyHint separately keeps button labels in step with the bindings.
constexpr engine::SoundChannel kChannels[] = {engine::SoundChannel::Effects, engine::SoundChannel::Music,
                                              engine::SoundChannel::Effects, engine::SoundChannel::Siren};

float stored_volume(engine::Store& store, int v) {
    const std::string_view key = PlayerSettings::volume_key(v);
    // A stored value outside the range is pulled in, so 1.7 plays as 1.0.
    return store.has_key(key) ? std::clamp(store.get_float(key, 1.0f), 0.0f, 1.0f) : 1.0f;
}

void apply_volume(int v, float value) {
    if (v == PlayerSettings::Master)
        engine::AudioListener::set_master(value);
    else
        engine::AudioListener::set_channel_volume(kChannels[v], value);
}

void set_shown(const engine::Ref<engine::GameObject>& g, bool on) {
    if (engine::GameObject* o = g.get(); o && o->active_self() != on) o->set_active(on);
}

bool shown(const engine::Ref<engine::GameObject>& g) {
    engine::GameObject* o = g.get();
    // Asks the whole hierarchy, unlike set_shown: a panel that is on under a hidden parent does
    // not count as shown.
    return o && o->active_in_hierarchy();
}

void set_text(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* x = t.get(); x && x->text != s) x->text = s;
}

// Breaks a paragraph into lines of at most `width` characters, at spaces.
std::string wrap(const std::string& paragraph, std::size_t width) {
    // Reading by words folds runs of spaces and line breaks in the paragraph into single spaces.
    std::istringstream words(paragraph);
    std::string out, line;
    for (std::string w; words >> w;) {
        // The 1 is the joining space: at width 10, "hello" and "world" need 5 + 1 + 5 = 11, so
        // "world" starts a new line. A word longer than the width stays whole on its own line, and
        // the empty-line check keeps a blank line from appearing before it.
        if (!line.empty() && line.size() + 1 + w.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    // The last line carries no line break, so callers add the spacing they want.
    return out + line;
}

constexpr std::size_t kHelpWidth = 54; // characters a line of the help holds at its size

} // namespace

std::string_view PlayerSettings::volume_key(int v) {
    switch (v) {
    case Master:
        return kVolumeMaster;
    case Music:
        return kVolumeMusic;
    case Siren:
        return kVolumeSiren;
    // Effects lands here, and so does any number outside the enum; SetVolume checks its range
    // before asking for a key.
    default:
        return kVolumeEffects;
    }
}

void PlayerSettings::apply_stored_volumes() {
    engine::Store& store = engine::Runtime::current().store();
    for (int v = 0; v < VolumeCount; ++v)
        apply_volume(v, stored_volume(store, v));
}

const std::vector<std::pair<int, int>>& PlayerSettings::window_sizes() {
    static const std::vector<std::pair<int, int>> sizes = {{1280, 720},  {1366, 768},  {1600, 900},
                                                           {1920, 1080}, {2560, 1440}, {1024, 576}};
    return sizes;
}

engine::AppServices::DisplayMode PlayerSettings::stored_display(engine::Store& store) {
    engine::AppServices::DisplayMode mode;
    const std::string size = store.get_string(kWindowSize);
    // Only a listed size is accepted, such as "1600x900". An absent or unlisted one leaves the
    // mode's default width and height.
    for (const auto& [w, h] : window_sizes())
        if (size == std::to_string(w) + "x" + std::to_string(h)) {
            mode.width = w;
            mode.height = h;
        }
    mode.fullscreen = store.get_int(kFullscreen, 0) == 1;
    // Absent means on here, while fullscreen above is off unless the stored value is exactly 1.
    mode.vsync = store.get_int(kVSync, 1) != 0;
    return mode;
}

std::string PlayerSettings::controls_text(const engine::Bindings& b) {
    auto line = [&](const char* what, Action a) { return std::string(what) + ": " + b.label(a) + "\n"; };
    std::string s = "DRIVING\n";
    // The keys follow the bindings, but the triggers and sticks in these lines are fixed text that
    // a rebind does not change.
    s += "Throttle / reverse: " + b.keys_label(Action::Throttle) + ", " + b.keys_label(Action::Reverse) +
         ", triggers\n";
    s += "Steer: " + b.keys_label(Action::SteerLeft) + ", " + b.keys_label(Action::SteerRight) +
         ", left stick\n";
    s += line("Handbrake (drift)", Action::Handbrake);
    s += line("Water cannon on / off", Action::WaterCannon);
    s += "Aim the cannon: " + b.keys_label(Action::CannonLeft) + " " + b.keys_label(Action::CannonRight) +
         ", " + b.keys_label(Action::CannonUp) + " " + b.keys_label(Action::CannonDown) + ", right stick\n";
    s += line("Siren", Action::Siren);
    s += line("Back on the wheels", Action::ResetVehicle);
    s += line("Back to the road (when stuck)", Action::BackToRoad);
    s += line("Get in / out", Action::GetInOut);
    s += line("City map", Action::Map);
    s += "On foot: the driving keys walk, right mouse button looks\n";
    s += "Camera distance: mouse wheel\n\nCALLS AND MENUS\n";
    s += line("Accept a call", Action::AcceptCall);
    s += line("Decline a call", Action::DeclineCall);
    s += line("Pause", Action::Pause);
    s += line("Back / close", Action::Back);
    s += "Menus: arrows or d-pad move, Enter or A presses\n";
    s += line("This help", Action::Help);
    s += "Frame rate " + b.label(Action::FrameRate) + ", quality " + b.label(Action::Quality) + ",\n";
    s += "fullscreen " + b.label(Action::Fullscreen) + ", screenshot " + b.label(Action::Screenshot) + "\n";
    s += "Change them in Settings > Key bindings.";
    return s;
}

std::string PlayerSettings::guide_text(const engine::Bindings& b) {
    std::string s = "THE HUD\n";
    s +=
        wrap("Top left your diamonds, at the top the FUEL gauge and the pause, garage, exit and mission help "
             "buttons. Top right the minimap: the red dot is the job site, yellow dots are mission rings, "
             "the blue line the way there by road; the arrow under it points to the job with the distance.",
             kHelpWidth) +
        "\n";
    s += wrap("Bottom right the speed. BRAKE lights when you brake hard above 40 km/h; the drift meter "
              "fills while you slide, and WRONG WAY drops it.",
              kHelpWidth) +
         "\n\nCALLS\n";
    // The key labels go in before wrapping, so a longer key name moves the line breaks and does
    // not overrun the width.
    s += wrap("Drive faster than 30 km/h and a call rings: accept it (" + b.label(Action::AcceptCall) +
                  ") or decline it (" + b.label(Action::DeclineCall) +
                  "). Follow the arrow to the lit site and put every fire out before the countdown ends: "
                  "100 diamonds. Stop some 30 m short, the jet carries far.",
              kHelpWidth) +
         "\n\nMISSIONS\n";
    s += wrap("Drive into a glowing yellow ring, read what the mission asks and press GO (or Not now). A won "
              "mission adds 1000 to your score. Diamonds unlock vehicles in the garage; score buys them in "
              "the showroom.",
              kHelpWidth);
    return s;
}

void PlayerSettings::awake() {
    apply_stored_volumes();
}

void PlayerSettings::start() {
    engine::Store& store = runtime().store();
    // Filling the sliders without notifying keeps start from acting like a player's change.
    for (int v = 0; v < VolumeCount; ++v)
        if (engine::Slider* s = volumes[v].get()) s->set_value_without_notify(stored_volume(store, v));
    const auto mode = stored_display(store);
    if (engine::Toggle* t = fullscreen.get()) t->set_is_on_without_notify(mode.fullscreen);
    if (engine::Toggle* t = vsync.get()) t->set_is_on_without_notify(mode.vsync);
    show_display();
    show_controls();
    // Each panel takes the keys while it is up; Back closes it, back to where it was opened from.
    if (engine::GameObject* g = OptionsPanel.get())
        engine::ui::mark_modal(*g).on_back = [this] { OpenOptions(false); };
    if (engine::GameObject* g = BindingsPanel.get())
        engine::ui::mark_modal(*g).on_back = [this] { OpenBindings(false); };
    if (engine::GameObject* g = HelpPanel.get()) {
        engine::Modal& m = engine::ui::mark_modal(*g);
        m.on_back = [this] { OpenHelp(false); };
        // The key that opens the help also closes it, through the panel's back action.
        m.back_actions = {Action::Help};
    }
}

void PlayerSettings::OpenOptions(bool open) {
    // A capture left running would let update bind the next key pressed while the panel is hidden.
    if (!open && capturing()) end_capture("");
    set_shown(OptionsPanel, open);
    // The bindings panel closes along with the options, but opening the options does not open it.
    if (!open) set_shown(BindingsPanel, false);
}

void PlayerSettings::OpenBindings(bool open) {
    if (!open && capturing()) end_capture("");
    show_controls();
    // Set after end_capture and on every call, so an old result message is gone when the panel is
    // next opened.
    set_text(bindingStatus, "Choose a key to change it; a key another action has is swapped.");
    set_shown(BindingsPanel, open);
}

void PlayerSettings::OpenHelp(bool open) {
    // Remembers the frame so that update does not take the same key press as a request to open the
    // help again.
    if (!open) help_closed_frame_ = runtime().time().frame_count;
    show_controls();
    set_shown(HelpPanel, open);
}

void PlayerSettings::SetVolume(int v) {
    // The number indexes both the sliders and the channel table, so it must be checked before
    // either is used.
    if (v < 0 || v >= VolumeCount) return;
    engine::Slider* s = volumes[v].get();
    if (!s) return;
    apply_volume(v, s->value());
    runtime().store().set_float(volume_key(v), s->value());
}

void PlayerSettings::NextWindowSize() {
    engine::Store& store = runtime().store();
    auto mode = stored_display(store);
    const auto& sizes = window_sizes();
    // Stays 0 when the current size is not in the list, so the first size comes next. The last one
    // wraps too: index 5 gives (5 + 1) % 6 = 0, from 1024 x 576 to 1280 x 720.
    std::size_t next = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == std::make_pair(mode.width, mode.height)) next = (i + 1) % sizes.size();
    mode.width = sizes[next].first;
    mode.height = sizes[next].second;
    store.set_string(kWindowSize, std::to_string(mode.width) + "x" + std::to_string(mode.height));
    engine::app_services().request_display(mode);
    show_display();
}

void PlayerSettings::SetFullscreen(engine::Toggle& toggle) {
    engine::Store& store = runtime().store();
    store.set_int(kFullscreen, toggle.is_on() ? 1 : 0);
    // Read back after the write, so the request carries the new flag together with the stored size
    // and vertical sync.
    engine::app_services().request_display(stored_display(store));
}

void PlayerSettings::SetVSync(engine::Toggle& toggle) {
    engine::Store& store = runtime().store();
    store.set_int(kVSync, toggle.is_on() ? 1 : 0);
    engine::app_services().request_display(stored_display(store));
}

void PlayerSettings::Rebind(Action action, int slot) {
    // Some actions keep their first key for good; the refusal comes before any capture state
    // changes.
    if (slot == 0 && engine::action_info(action).fixed_first) {
        set_text(bindingStatus, "Escape always goes back; the second key and the gamepad button can change.");
        return;
    }
    capture_action_ = action;
    capture_slot_ = slot;
    // update ignores keys until a later frame than this one.
    capture_frame_ = runtime().time().frame_count;
    // Seconds to wait, counted down in unscaled time.
    capture_left_ = 6.0f;
    // Must follow the capture fields, since they decide which cell shows "...".
    show_controls();
    set_text(bindingStatus, std::string(slot == engine::Bindings::kPadSlot ? "Press a gamepad button for "
                                                                           : "Press a key for ") +
                                engine::action_info(action).label + " (Escape: keep it)");
    // The panel reads the next key itself: no highlight moves and Back keeps the binding.
    if (engine::GameObject* g = BindingsPanel.get()) {
        engine::Modal& m = engine::ui::mark_modal(*g);
        m.navigate = false;
        m.on_back = [] {}; // Escape is read below; the gamepad's B may be the button being bound
    }
}

void PlayerSettings::end_capture(const std::string& status) {
    // Cleared first, because show_controls below would otherwise still draw "..." in the cell.
    capture_slot_ = -1;
    if (engine::GameObject* g = BindingsPanel.get()) {
        engine::Modal& m = engine::ui::mark_modal(*g);
        m.navigate = true;
        // Undoes the empty handler that Rebind installed; without this, Back would no longer close
        // the panel.
        m.on_back = [this] { OpenBindings(false); };
    }
    show_controls();
    // An empty status leaves the message alone, for callers that close the panel or write their
    // own.
    if (!status.empty()) set_text(bindingStatus, status);
}

void PlayerSettings::ResetBindings() {
    if (capturing()) end_capture("");
    engine::Bindings& b = runtime().bindings();
    b.reset_to_defaults();
    // Saved at once, as after a single rebind, so the defaults also hold after a restart.
    b.save(runtime().store());
    show_controls();
    set_text(bindingStatus, "Every control is back on its default key.");
}

void PlayerSettings::update() {
    engine::Runtime& rt = runtime();
    const engine::Input& in = rt.input();
    engine::Bindings& b = rt.bindings();
    if (capturing()) {
        capture_left_ -= rt.time().unscaled_delta_time;
        // The press that chose the slot is not the new key.
        if (rt.time().frame_count <= capture_frame_) return;
        if (capture_left_ <= 0.0f) {
            end_capture("Nothing pressed; kept.");
            return;
        }
        const engine::Key k = in.first_key_down();
        if (k == engine::Key::Unknown) return;
        // Escape cancels before the slot is looked at, so it can never be bound through this
        // panel.
        if (k == engine::Key::Escape) {
            end_capture("Kept.");
            return;
        }
        const bool pad_slot = capture_slot_ == engine::Bindings::kPadSlot;
        // A press from the wrong device does not end the capture; waiting goes on until a fitting
        // press, Escape or the timeout.
        if (engine::is_pad_key(k) != pad_slot) return; // a key for a key slot, a button for the pad's
        const Action action = capture_action_;
        const auto result = b.set(action, capture_slot_, k);
        // A refused key ends the capture without saving.
        if (!result.ok) {
            end_capture("That one cannot be used here.");
            return;
        }
        b.save(rt.store());
        std::string status = std::string(engine::action_info(action).label) + ": " + engine::key_label(k);
        // The label is read after the set, so it names what the other action holds now.
        if (result.swapped)
            status += "; " + std::string(engine::action_info(*result.swapped).label) + " took " +
                      b.label(*result.swapped) + " in its place";
        end_capture(status + ".");
        return;
    }
    // The help key opens the help over anything; pressed again, the help's panel closes itself.
    if (b.raw_down(in, Action::Help) && !shown(HelpPanel) && help_closed_frame_ != rt.time().frame_count)
        OpenHelp(true);
}

void KeyHint::update() {
    auto* text = game_object().get_component<engine::Text>();
    if (!text) return;
    // Runs once, while the size is still 0. Later labels build on the original text, so "Water
    // [F]" becomes "Water [G]" and hints do not pile up.
    if (base_size_ == 0.0f) {
        base_ = text->text;
        base_size_ = text->font_size;
    }
    // Only the first key is shown; without one, the plain label returns even if the second slot is
    // bound.
    const engine::Key k = runtime().bindings().key(action, 0);
    const std::string want = k == engine::Key::Unknown ? base_ : base_ + " [" + engine::key_label(k) + "]";
    // The font is refitted only when the text changes, so a new button width alone has no effect.
    if (want == shown_) return;
    shown_ = want;
    text->text = want;
    // About 0.55 of the size per character in the game's font; a little room at the edges.
    float size = base_size_;
    if (auto* rect = game_object().get_component<engine::UiRect>(); rect && !want.empty())
        size = std::min(size, (rect->w - 12.0f) / (0.55f * static_cast<float>(want.size())));
    // Never below 12, so a very long label may still run past the button.
    text->font_size = std::max(12.0f, size);
}

void PlayerSettings::show_display() {
    // Shows the stored size, which is the one last asked for.
    const auto mode = stored_display(runtime().store());
    set_text(windowSizeLabel, std::to_string(mode.width) + " x " + std::to_string(mode.height));
}

void PlayerSettings::show_controls() {
    const engine::Bindings& b = runtime().bindings();
    for (const BindingRow& row : rows)
        for (int slot = 0; slot < 3; ++slot) {
            const engine::Key k = b.key(row.action, slot);
            std::string label = k == engine::Key::Unknown ? "-" : engine::key_label(k);
            if (capturing() && row.action == capture_action_ && slot == capture_slot_) label = "...";
            set_text(row.labels[slot], label);
        }
    // The help is rebuilt here too, so each rebind or reset that redraws the table also updates
    // its key names.
    set_text(helpControls, controls_text(b));
    set_text(helpGuide, guide_text(b));
}

} // namespace game
