// Sound, window and keys; the key bindings table; the controls help.
#include "scenes/SettingsScreen.h"

#include "engine/core/Bindings.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/effects/FlashingSetting.h"
#include "game/effects/OpenURL.h"
#include "game/menu/MenuBehaviours.h"
#include "game/menu/PlayerSettings.h"
#include "scenes/Builders.h"

#include <string>

namespace scenes {

using namespace engine;

namespace {

constexpr float W = UiRect::kReferenceWidth;
constexpr float H = UiRect::kReferenceHeight;
const Color kDim(0.0f, 0.0f, 0.0f, 0.6f);
const Color kBox(0.06f, 0.08f, 0.13f, 1.0f);
const Color kRow(0.12f, 0.14f, 0.2f, 0.95f);
const Color kKey(0.15f, 0.35f, 0.75f, 0.95f);
const Color kGood(0.15f, 0.55f, 0.25f, 0.95f);
const Color kQuiet(0.3f, 0.3f, 0.34f, 0.95f);

GameObject& label(Scene& s, const std::string& name, const std::string& text, float x, float y, float w,
                  float h, float size, Transform* parent, Text::Align align = Text::Align::Left) {
    GameObject& g = make_text(s, name, text, x, y, w, h, size, parent);
    g.get_component<Text>()->align = align;
    return g;
}

GameObject& button(Scene& s, const std::string& name, const std::string& text, float x, float y, float w,
                   float h, float size, std::function<void()> fn, Transform* parent, Color colour = kKey) {
    GameObject& g = make_button(s, name, text, x, y, w, h, std::move(fn), parent, colour);
    if (Transform* l = g.transform().find(name + "_Label"))
        if (Text* t = l->game_object().get_component<Text>()) t->font_size = size;
    return g;
}

// A switch: a bar with an empty box, its tick and its label.
Toggle& toggle(Scene& s, const std::string& name, const std::string& text, float x, float y, float w,
               Transform* parent) {
    GameObject& g = make_panel(s, name, x, y, w, 46, kRow, parent);
    auto& t = g.add_component<Toggle>();
    GameObject& frame =
        make_panel(s, name + "_Box", x + 7, y + 7, 32, 32, Color(0.62f, 0.66f, 0.74f, 1), &g.transform());
    frame.get_component<Image>()->raycast_target = false;
    make_panel(s, name + "_BoxInside", x + 10, y + 10, 26, 26, Color(0.06f, 0.07f, 0.1f, 1),
               &frame.transform())
        .get_component<Image>()
        ->raycast_target = false;
    GameObject& tick = make_panel(s, name + "_Check", x + 12, y + 12, 22, 22, kGood, &g.transform());
    tick.get_component<Image>()->raycast_target = false;
    tick.add_component<game::ToggleCheck>().toggle = &t;
    label(s, name + "_Label", text, x + 50, y, w - 56, 46, 22, &g.transform());
    return t;
}

GameObject& screen(Scene& s, const std::string& name, float x, float y, float w, float h) {
    GameObject& dim = make_panel(s, name, 0, 0, W, H, kDim);
    // Opened from the pause menu or the menu's settings, so over both; the dimmed backdrop fills any window.
    anchored(in_band(dim, UiLayer::Band::Dialog, 3), UiAnchor::stretch());
    make_panel(s, name + "Box", x, y, w, h, kBox, &dim.transform()).get_component<Image>()->raycast_target =
        false;
    make_panel(s, name + "Band", x, y, w, 6, Color(0.9f, 0.3f, 0.15f, 1), &dim.transform())
        .get_component<Image>()
        ->raycast_target = false;
    dim.set_active(false);
    return dim;
}

} // namespace

void build_settings_screen(Scene& s, game::PlayerSettings& ps) {
    game::PlayerSettings* p = &ps;

    // Sound and window.
    GameObject& options = screen(s, "PlayerSettings", 190, 70, 900, 580);
    Transform* ot = &options.transform();
    label(s, "PlayerSettingsTitle", "SOUND, WINDOW AND KEYS", 190, 86, 900, 56, 34, ot, Text::Align::Center);
    const char* names[] = {"Master volume", "Music", "Effects", "Siren"};
    const char* objects[] = {"VolumeMaster", "VolumeMusic", "VolumeEffects", "VolumeSiren"};
    for (int v = 0; v < game::PlayerSettings::VolumeCount; ++v) {
        const float y = 160 + v * 62.0f;
        label(s, std::string(objects[v]) + "_Label", names[v], 220, y, 160, 46, 22, ot);
        GameObject& bar = make_panel(s, objects[v], 390, y + 9, 250, 28, Color(0.2f, 0.22f, 0.3f, 1), ot);
        auto& slider = bar.add_component<Slider>();
        slider.min_value = 0.0f;
        slider.max_value = 1.0f;
        slider.set_value_without_notify(1.0f);
        slider.add_listener([p, v](float) { p->SetVolume(v); });
        GameObject& fill = make_panel(s, std::string(objects[v]) + "_Fill", 390, y + 9, 250, 28,
                                      Color(0.2f, 0.5f, 0.95f, 1), &bar.transform());
        fill.get_component<Image>()->raycast_target = false;
        fill.add_component<game::SliderFill>().slider = &slider;
        ps.volumes[v] = &slider;
    }
    label(s, "WindowSize_Label", "Window", 680, 160, 110, 46, 22, ot);
    GameObject& size = button(
        s, "NextWindowSize", "1280 x 720", 790, 160, 270, 46, 22, [p] { p->NextWindowSize(); }, ot);
    ps.windowSizeLabel = size.transform().find("NextWindowSize_Label")->game_object().get_component<Text>();
    Toggle& full = toggle(s, "Fullscreen", "Fullscreen", 680, 222, 380, ot);
    full.add_listener([p, &full](bool) { p->SetFullscreen(full); });
    ps.fullscreen = &full;
    Toggle& sync = toggle(s, "VSync", "Vertical sync", 680, 284, 380, ot);
    sync.add_listener([p, &sync](bool) { p->SetVSync(sync); });
    ps.vsync = &sync;
    // Accessibility: gentle siren glows and a faint knock flash instead of flashing ones.
    Toggle& gentle = toggle(s, "ReduceFlashing", "Reduce flashing", 680, 346, 380, ot);
    gentle.set_is_on_without_notify(game::FlashingSetting::reduced());
    gentle.add_listener([](bool on) { game::FlashingSetting::set_reduced(on); });
    button(
        s, "OpenBindings", "KEY BINDINGS", 220, 440, 280, 60, 24, [p] { p->OpenBindings(true); }, ot);
    button(
        s, "OpenHelp", "CONTROLS", 520, 440, 280, 60, 24, [p] { p->OpenHelp(true); }, ot);
    label(s, "PlayerSettingsNote", "Changes are kept at once. Window changes apply to the desktop window.",
          220, 520, 840, 36, 18, ot);
    button(
        s, "PlayerSettingsClose", "DONE", 820, 570, 240, 60, 26, [p] { p->OpenOptions(false); }, ot, kGood);
    ps.OptionsPanel = &options;

    // The key bindings: every action with two keys and a gamepad button, in two columns.
    GameObject& keys = screen(s, "KeyBindings", 20, 16, 1240, 688);
    Transform* kt = &keys.transform();
    label(s, "KeyBindingsTitle", "KEY BINDINGS", 20, 26, 1240, 46, 32, kt, Text::Align::Center);
    const int per_column = (kActionCount + 1) / 2;
    for (int c = 0; c < 2; ++c) {
        const float x0 = 40 + c * 620.0f;
        label(s, "KeyBindingsHead", "Action", x0, 74, 190, 30, 18, kt);
        label(s, "KeyBindingsHead", "Key", x0 + 196, 74, 110, 30, 18, kt, Text::Align::Center);
        label(s, "KeyBindingsHead", "Other key", x0 + 312, 74, 110, 30, 18, kt, Text::Align::Center);
        label(s, "KeyBindingsHead", "Gamepad", x0 + 428, 74, 150, 30, 18, kt, Text::Align::Center);
    }
    for (int i = 0; i < kActionCount; ++i) {
        const Action a = static_cast<Action>(i);
        const float x0 = 40 + (i / per_column) * 620.0f;
        const float y = 106 + (i % per_column) * 40.0f;
        const std::string base = std::string("Bind_") + action_info(a).name;
        label(s, base + "_Label", action_info(a).label, x0, y, 190, 34, 18, kt);
        game::PlayerSettings::BindingRow row;
        row.action = a;
        const float xs[] = {x0 + 196, x0 + 312, x0 + 428};
        const float ws[] = {110, 110, 150};
        for (int slot = 0; slot < 3; ++slot) {
            const std::string name = base + "_" + std::to_string(slot);
            GameObject& b = button(
                s, name, "-", xs[slot], y, ws[slot], 34, 18, [p, a, slot] { p->Rebind(a, slot); }, kt,
                slot == 2 ? Color(0.35f, 0.25f, 0.6f, 0.95f) : kKey);
            row.labels[slot] = b.transform().find(name + "_Label")->game_object().get_component<Text>();
        }
        ps.rows.push_back(row);
    }
    ps.bindingStatus = label(s, "KeyBindingsStatus", "", 40, 594, 1200, 40, 20, kt, Text::Align::Center)
                           .get_component<Text>();
    button(
        s, "ResetBindings", "RESET TO DEFAULTS", 40, 640, 320, 52, 22, [p] { p->ResetBindings(); }, kt,
        kQuiet);
    button(
        s, "KeyBindingsClose", "DONE", 1000, 640, 220, 52, 24, [p] { p->OpenBindings(false); }, kt, kGood);
    ps.BindingsPanel = &keys;

    // The controls help.
    GameObject& help = screen(s, "ControlsHelp", 30, 20, 1220, 680);
    Transform* ht = &help.transform();
    label(s, "ControlsHelpTitle", "CONTROLS", 30, 28, 1220, 50, 34, ht, Text::Align::Center);
    ps.helpControls = label(s, "ControlsHelpKeys", "", 60, 84, 580, 550, 17, ht).get_component<Text>();
    ps.helpGuide = label(s, "ControlsHelpGuide", "", 660, 84, 570, 550, 17, ht).get_component<Text>();
    button(
        s, "ControlsHelpClose", "CLOSE", 1000, 640, 220, 52, 24, [p] { p->OpenHelp(false); }, ht, kGood);
    // The game's web page, opened in the system's browser.
    auto& link = s.create("GameWebPageLink", ht).add_component<game::OpenURL>();
    button(
        s, "OpenGameWebPage", "Game web page", 60, 640, 300, 52, 22,
        [l = engine::Ref<game::OpenURL>(&link)] {
            if (game::OpenURL* u = l.get()) u->OpenTab(std::string(game::OpenURL::kGamePage));
        },
        ht, kQuiet);
    ps.HelpPanel = &help;
}

} // namespace scenes
