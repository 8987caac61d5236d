// The panels of a scene as data: a sheet (one JSON file) holds named colours and named sections, each a tree
// of UI elements (panels, texts, buttons, toggles, sliders) with their rectangles on the 1280 x 720 reference
// screen. A control names the operation it calls; each scene keeps one table from operation name to call.
// The schema is written down in data/scenes/README.md.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/data/DataFile.h"
#include "engine/ui/Ui.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scenes {

// What an operation is called with: the control that fired, and the argument the data gave it, if any.
struct OpCall {
    engine::GameObject& self;
    std::optional<int> arg; // "Name(2)" gives 2, "Name(true)" gives 1
    bool value = false;     // a toggle's new state
};
using Operation = std::function<void(const OpCall&)>;
using OpTable = std::map<std::string, Operation, std::less<>>;

// "Name" or "Name(arg)", as written in a control's "op".
struct OpRef {
    std::string name;
    std::optional<int> arg;
    std::string field; // where it was written, for the content check
    int line = 0;
};

struct UiElement {
    enum class Kind { Group, Panel, Text, Button, Toggle, Slider, Check, Fill };
    Kind kind = Kind::Panel;
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
    std::string anchor; // which screen edge or centre the element belongs to; empty: none given
    // The band of the UI it draws in (hud, panel, dialog, veil, flash); empty: its parent's. Inside the band
    // a higher order draws over a lower one.
    std::string layer;
    int order = 0;
    std::string icon; // a picture's image from data/icons (without ".png"); empty: its plain colour
    engine::Vec2 pivot{0.5f, 0.5f}; // the point of the rect a turned picture turns about
    engine::Color colour = engine::Color::white();
    bool active = true;
    bool taps = true;  // the picture blocks taps to what lies below
    float fill = 1.0f; // the picture's fill amount, for bars
    engine::Image::FillMethod fill_method = engine::Image::FillMethod::Horizontal;
    std::string text;       // a text's words, a button's label
    bool has_label = false; // a button without one is a bare tap area (a paint swatch)
    float size = 22.0f;     // a text's font size, a button's label size
    engine::Color text_colour = engine::Color::white();
    engine::Text::Align align = engine::Text::Align::Center;
    std::vector<OpRef> ops;     // controls: called in order
    int group = -1;             // toggles of one group: one on turns the others off
    bool on = false;            // a toggle's first state (set without calling its operation)
    float min = 0, max = 1;     // a slider's range
    std::optional<float> value; // a slider's first value (set without calling its operation)
    bool box = true;            // a check draws its own empty box under the tick
    std::vector<UiElement> children;
    std::string field; // where it is in its file
    int line = 0;
};

// One scene's panels file.
struct UiSheet {
    std::string file;
    std::map<std::string, std::vector<UiElement>, std::less<>> sections;

    // Throws a DataError naming the file and line when the sheet has no such section.
    const std::vector<UiElement>& section(std::string_view name) const;
};

// Reads a sheet; throws a DataError on any missing or misspelt field, unknown colour or kind, malformed
// operation, or element outside the reference screen.
UiSheet read_ui_sheet(const engine::data::Node& root);

// Words in braces in names, texts and operations are replaced ({number} with "3"), so one section can be
// built once per mission.
using Substitutions = std::map<std::string, std::string, std::less<>>;
std::string substitute(const std::string& text, const Substitutions& subs);

// Fails (DataError) on every operation of the sheet that the table does not hold.
void check_ops(const UiSheet& sheet, const OpTable& ops, const std::vector<Substitutions>& variants = {{}});

// What a section built: the objects by name (the first of each name) and its top-level objects.
struct BuiltUi {
    std::vector<engine::GameObject*> roots;
    std::map<std::string, engine::GameObject*, std::less<>> by_name;
    engine::GameObject& operator[](std::string_view name) const; // throws std::out_of_range
};

// Creates a section's objects in file order, under `parent` when given, with each control calling its
// operations from `ops`.
BuiltUi build_ui(engine::Scene& s, const UiSheet& sheet, std::string_view section, const OpTable& ops,
                 engine::Transform* parent = nullptr, const Substitutions& subs = {});

} // namespace scenes
