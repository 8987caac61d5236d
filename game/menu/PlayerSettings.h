// The settings a desktop player expects beyond the menu's own panel, reached from the menu's settings and
// from the pause menu alike: volume sliders (master, music, effects, siren) applied to the sound at once,
// the window (size, fullscreen, vertical sync), the key bindings of the controls table with a clash shown
// and resolved by a swap, and the controls help (F1) that lists the controls as bound now, what the HUD
// shows and how calls and missions work. Every change is stored at once, under keys of its own.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Bindings.h"
#include "engine/core/Object.h"
#include "engine/platform/AppServices.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class Slider;
class Store;
class Text;
class Toggle;
} // namespace engine

namespace game {

class PlayerSettings : public engine::Behaviour {
  public:
    // Keys of the store (floats 0..1, absent = full; "1280x720"; 1 = on).
    static constexpr std::string_view kVolumeMaster = "VolumeMaster";
    static constexpr std::string_view kVolumeMusic = "VolumeMusic";
    static constexpr std::string_view kVolumeEffects = "VolumeEffects";
    static constexpr std::string_view kVolumeSiren = "VolumeSiren";
    static constexpr std::string_view kWindowSize = "WindowSize";
    static constexpr std::string_view kFullscreen = "Fullscreen";
    static constexpr std::string_view kVSync = "VSync";
    enum Volume { Master, Music, Effects, Siren, VolumeCount };
    static std::string_view volume_key(int volume);

    // The stored volumes into the sound (every scene does this when it starts).
    static void apply_stored_volumes();
    // The stored window, or the default one (1280 x 720, windowed, vertical sync).
    static engine::AppServices::DisplayMode stored_display(engine::Store& store);
    // The window sizes the size button steps through.
    static const std::vector<std::pair<int, int>>& window_sizes();

    // The help's two columns: the controls as bound now, and the HUD, calls and missions.
    static std::string controls_text(const engine::Bindings& bindings);
    static std::string guide_text(const engine::Bindings& bindings);

    engine::Ref<engine::GameObject> OptionsPanel;  // volumes and window
    engine::Ref<engine::GameObject> BindingsPanel; // the controls table
    engine::Ref<engine::GameObject> HelpPanel;     // the controls help
    std::array<engine::Ref<engine::Slider>, VolumeCount> volumes;
    engine::Ref<engine::Text> windowSizeLabel;
    engine::Ref<engine::Toggle> fullscreen, vsync;
    struct BindingRow {
        engine::Action action = engine::Action::Throttle;
        std::array<engine::Ref<engine::Text>, 3> labels; // key 1, key 2, gamepad button
    };
    std::vector<BindingRow> rows;
    engine::Ref<engine::Text> bindingStatus;
    engine::Ref<engine::Text> helpControls, helpGuide;

    // Bound to the panels' controls.
    void OpenOptions(bool open);
    void OpenBindings(bool open);
    void OpenHelp(bool open);
    void SetVolume(int volume);
    void NextWindowSize();
    void SetFullscreen(engine::Toggle& toggle);
    void SetVSync(engine::Toggle& toggle);
    // Waits for the next key (slot 0, 1) or gamepad button (slot 2) and binds it.
    void Rebind(engine::Action action, int slot);
    void ResetBindings();

    bool capturing() const { return capture_slot_ >= 0; }

    void awake() override;
    void start() override;
    void update() override;

  private:
    void show_controls();
    void show_display();
    void end_capture(const std::string& status);
    engine::Action capture_action_ = engine::Action::Throttle;
    int capture_slot_ = -1;
    std::uint64_t capture_frame_ = 0;
    float capture_left_ = 0.0f;
    std::uint64_t help_closed_frame_ = 0;
};

// An on-screen button's label that shows the key its action is bound to now ("Water [F]"), the font made
// smaller where the longer label would not fit the button.
class KeyHint : public engine::Behaviour {
  public:
    engine::Action action = engine::Action::WaterCannon;
    void update() override;

  private:
    std::string base_;
    float base_size_ = 0.0f;
    std::string shown_;
};

} // namespace game
