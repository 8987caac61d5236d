// Sound, window and keys; the key bindings table; the controls help. The panels are
// data/scenes/settings.json; the key bindings' rows come from the action table.
#include "scenes/SettingsScreen.h"

#include "engine/core/Bindings.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/effects/FlashingSetting.h"
#include "game/effects/OpenURL.h"
#include "game/menu/MenuBehaviours.h"
#include "game/menu/PlayerSettings.h"
#include "scenes/Builders.h"
#include "scenes/Content.h"

#include <string>

namespace scenes {

using namespace engine;

namespace {

const Color kKey(0.15f, 0.35f, 0.75f, 0.95f);
const Color kPad(0.35f, 0.25f, 0.6f, 0.95f);

Toggle* toggle_of(const OpCall& c) {
    return c.self.get_component<Toggle>();
}

} // namespace

void add_settings_operations(OpTable& ops, std::function<game::PlayerSettings*()> settings) {
    // Calls `f` with the player's settings when they are there.
    auto with = [settings](auto f) {
        return [settings, f](const OpCall& c) {
            if (game::PlayerSettings* p = settings()) f(*p, c);
        };
    };
    using PS = game::PlayerSettings;
    ops.insert({
        {"SetVolume", with([](PS& p, const OpCall& c) { p.SetVolume(c.arg.value_or(0)); })},
        {"NextWindowSize", with([](PS& p, const OpCall&) { p.NextWindowSize(); })},
        {"SetFullscreen", with([](PS& p, const OpCall& c) {
             if (Toggle* t = toggle_of(c)) p.SetFullscreen(*t);
         })},
        {"SetVSync", with([](PS& p, const OpCall& c) {
             if (Toggle* t = toggle_of(c)) p.SetVSync(*t);
         })},
        // Accessibility: gentle siren glows and a faint knock flash instead of flashing ones.
        {"ReduceFlashing", [](const OpCall& c) { game::FlashingSetting::set_reduced(c.value); }},
        {"OpenOptions", with([](PS& p, const OpCall& c) { p.OpenOptions(c.arg.value_or(1) != 0); })},
        {"OpenBindings", with([](PS& p, const OpCall& c) { p.OpenBindings(c.arg.value_or(1) != 0); })},
        {"OpenHelp", with([](PS& p, const OpCall& c) { p.OpenHelp(c.arg.value_or(1) != 0); })},
        {"ResetBindings", with([](PS& p, const OpCall&) { p.ResetBindings(); })},
        // The game's web page, opened in the system's browser by the link beside the button.
        {"OpenGameWebPage",
         [](const OpCall& c) {
             Transform* parent = c.self.transform().parent();
             Transform* link = parent ? parent->find("GameWebPageLink") : nullptr;
             if (auto* u = link ? link->game_object().get_component<game::OpenURL>() : nullptr)
                 u->OpenTab(std::string(game::OpenURL::kGamePage));
         }},
    });
}

void build_settings_screen(Scene& s, game::PlayerSettings& ps, const OpTable& ops) {
    const UiSheet& sheet = content().settings_ui;
    auto text_of = [](BuiltUi& ui, const std::string& name) { return ui[name].get_component<Text>(); };

    // Sound and window.
    BuiltUi options = build_ui(s, sheet, "options", ops);
    const char* objects[] = {"VolumeMaster", "VolumeMusic", "VolumeEffects", "VolumeSiren"};
    for (int v = 0; v < game::PlayerSettings::VolumeCount; ++v)
        ps.volumes[v] = options[objects[v]].get_component<Slider>();
    ps.windowSizeLabel = options["NextWindowSize"]
                             .transform()
                             .find("NextWindowSize_Label")
                             ->game_object()
                             .get_component<Text>();
    ps.fullscreen = options["Fullscreen"].get_component<Toggle>();
    ps.vsync = options["VSync"].get_component<Toggle>();
    options["ReduceFlashing"].get_component<Toggle>()->set_is_on_without_notify(
        game::FlashingSetting::reduced());
    ps.OptionsPanel = &options["PlayerSettings"];
    // The settings screens open over the pause menu and the menu's pages, their backdrops over any window.
    anchored(in_band(options["PlayerSettings"], UiLayer::Band::Dialog, 3), UiAnchor::stretch());

    // The key bindings: every action with two keys and a gamepad button, in two columns under the heads.
    BuiltUi bindings = build_ui(s, sheet, "bindings", ops);
    GameObject& keys = bindings["KeyBindings"];
    anchored(in_band(keys, UiLayer::Band::Dialog, 3), UiAnchor::stretch());
    Transform* kt = &keys.transform();
    game::PlayerSettings* p = &ps;
    const int per_column = (kActionCount + 1) / 2;
    for (int i = 0; i < kActionCount; ++i) {
        const Action a = static_cast<Action>(i);
        const float x0 = 40 + (i / per_column) * 620.0f;
        const float y = 106 + (i % per_column) * 40.0f;
        const std::string base = std::string("Bind_") + action_info(a).name;
        make_text(s, base + "_Label", action_info(a).label, x0, y, 190, 34, 18, kt)
            .get_component<Text>()
            ->align = Text::Align::Left;
        game::PlayerSettings::BindingRow row;
        row.action = a;
        const float xs[] = {x0 + 196, x0 + 312, x0 + 428};
        const float ws[] = {110, 110, 150};
        for (int slot = 0; slot < 3; ++slot) {
            const std::string name = base + "_" + std::to_string(slot);
            GameObject& b = make_button(
                s, name, "-", xs[slot], y, ws[slot], 34, [p, a, slot] { p->Rebind(a, slot); }, kt,
                slot == 2 ? kPad : kKey);
            row.labels[slot] = b.transform().find(name + "_Label")->game_object().get_component<Text>();
            row.labels[slot]->font_size = 18;
        }
        ps.rows.push_back(row);
    }
    BuiltUi foot = build_ui(s, sheet, "bindings_foot", ops, kt);
    ps.bindingStatus = text_of(foot, "KeyBindingsStatus");
    ps.BindingsPanel = &keys;

    // The controls help, with the game's web page link beside its button.
    BuiltUi help = build_ui(s, sheet, "help", ops);
    GameObject& help_panel = help["ControlsHelp"];
    anchored(in_band(help_panel, UiLayer::Band::Dialog, 3), UiAnchor::stretch());
    ps.helpControls = text_of(help, "ControlsHelpKeys");
    ps.helpGuide = text_of(help, "ControlsHelpGuide");
    s.create("GameWebPageLink", &help_panel.transform()).add_component<game::OpenURL>();
    build_ui(s, sheet, "help_foot", ops, &help_panel.transform());
    ps.HelpPanel = &help_panel;
}

} // namespace scenes
