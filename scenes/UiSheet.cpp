// Reading panel sheets and building their objects: the same helpers the scenes used when panels were code
// (a button is a panel with a label child, a toggle a panel whose check shows its state).
#include "scenes/UiSheet.h"

#include "game/menu/MenuBehaviours.h"
#include "scenes/Builders.h"
#include "scenes/Icons.h"

#include <charconv>
#include <stdexcept>

namespace scenes {

using namespace engine;
using engine::data::DataError;
using engine::data::Node;

namespace {

// Turns a JSON panel sheet into checked UiElement trees, and those trees into live scene objects.
// Reading and building are separate passes: read_ui_sheet resolves colours, fills in defaults and
// rejects bad fields, so that build_ui can work from plain values. Operations stay as names until
// build time, because braces in them may still need a substitution; check_ops tests the names
// against a scene's table and belongs before build_ui, which treats an unknown name as a
// programming error. During a build one Builder walks down the tree, remembering the nearest
// enclosing toggle and slider so that checks and fills below can be tied to them.
constexpr float kW = UiRect::kReferenceWidth;
constexpr float kH = UiRect::kReferenceHeight;
const Color kButtonColour(0.15f, 0.35f, 0.75f, 0.95f);

// Read in two places: read_element accepts a layer name only if it is listed here, and
// Builder::build looks up the band to apply. The names in the "no layer" message are written out
// by hand, so a new entry needs adding there too.
const std::pair<const char*, UiLayer::Band> kLayers[] = {{"hud", UiLayer::Band::Hud},
                                                         {"panel", UiLayer::Band::Panel},
                                                         {"dialog", UiLayer::Band::Dialog},
                                                         {"veil", UiLayer::Band::Veil},
                                                         {"flash", UiLayer::Band::Flash}};

using Colours = std::map<std::string, Color, std::less<>>;

// Takes either a name from the sheet's colours or a literal list of numbers. With three numbers
// alpha becomes 1, so [0.2, 0.4, 0.6] is opaque.
Color read_colour(const Node& n, const Colours& named) {
    if (n.is_string()) {
        auto it = named.find(n.string());
        if (it == named.end()) n.fail("no colour \"" + n.string() + "\" in this file's \"colours\"");
        return it->second;
    }
    if (!n.is_array() || (n.size() != 3 && n.size() != 4))
        n.fail("should be a colour name or [r, g, b, a] (each 0..1, a optional)");
    std::vector<float> v = n.number_list();
    for (float c : v)
        if (c < 0.0f || c > 4.0f) n.fail("colour parts lie in 0..1");
    return Color(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f);
}

// Splits the text at the first bracket: "CurrentPanel(2)" gives the name CurrentPanel and the
// argument 2, while a bare "CurrentPanel" leaves the argument empty. Path and line are kept
// because the name can only be looked up later, by check_ops, when the node is gone.
OpRef read_op(const Node& n) {
    std::string s = n.string();
    OpRef op;
    op.field = n.path();
    op.line = n.line();
    auto open = s.find('(');
    op.name = s.substr(0, open);
    if (op.name.empty()) n.fail("an operation needs a name, as in \"CurrentPanel(2)\"");
    // Braces pass here because a name may hold a placeholder that substitute fills in later. The
    // argument has no such allowance: it is converted to a number straight away, so a placeholder
    // inside the brackets fails.
    for (char c : op.name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '{' || c == '}'))
            n.fail("\"" + s + "\" is not an operation name (letters, digits and _; an argument in brackets)");
    // The last character must be the closing bracket, which also guarantees that the length below
    // cannot wrap round. For "CurrentPanel(2)" the size is 15 and the bracket is at 12, so one
    // character is taken from position 13.
    if (open != std::string::npos) {
        if (s.back() != ')') n.fail("\"" + s + "\" opens a bracket it does not close");
        std::string arg = s.substr(open + 1, s.size() - open - 2);
        if (arg == "true")
            op.arg = 1;
        else if (arg == "false")
            op.arg = 0;
        else {
            int v = 0;
            // from_chars stops at the first character it cannot use and still reports success, so
            // the end pointer is compared as well: "2x" would otherwise pass as 2. A minus sign is
            // accepted, a leading plus or a space is not.
            auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
            if (arg.empty() || ec != std::errc() || end != arg.data() + arg.size())
                n.fail("the argument of \"" + s + "\" should be a whole number, true or false");
            op.arg = v;
        }
    }
    return op;
}

// Reads one element and, through its children, the whole tree below it. The kind comes first
// because it decides which fields are allowed and which of the later blocks run; fields that do
// not apply keep the defaults of UiElement.
UiElement read_element(const Node& n, const Colours& colours) {
    UiElement e;
    e.field = n.path();
    e.line = n.line();
    e.name = n.string("name");
    const std::string kind = n.string("kind");
    static const std::map<std::string, UiElement::Kind, std::less<>> kinds = {
        {"group", UiElement::Kind::Group},   {"panel", UiElement::Kind::Panel},
        {"text", UiElement::Kind::Text},     {"button", UiElement::Kind::Button},
        {"toggle", UiElement::Kind::Toggle}, {"slider", UiElement::Kind::Slider},
        {"check", UiElement::Kind::Check},   {"fill", UiElement::Kind::Fill}};
    auto k = kinds.find(kind);
    if (k == kinds.end())
        n["kind"].fail("no kind \"" + kind + "\" (group, panel, text, button, toggle, slider, check, fill)");
    e.kind = k->second;
    // Each kind lists the fields it accepts, so a misspelt or misplaced one is reported instead of
    // being silently ignored. A new field has to be added to the list of its kinds as well as read
    // below.
    switch (e.kind) {
    case UiElement::Kind::Group:
        n.only({"name", "kind", "rect", "anchor", "layer", "order", "active", "children"});
        break;
    case UiElement::Kind::Panel:
    case UiElement::Kind::Fill:
        n.only({"name", "kind", "rect", "anchor", "layer", "order", "colour", "icon", "pivot", "active",
                "taps", "fill", "fill_method", "children"});
        break;
    case UiElement::Kind::Check:
        n.only({"name", "kind", "rect", "anchor", "layer", "order", "colour", "active", "taps", "fill",
                "fill_method", "box", "children"});
        break;
    case UiElement::Kind::Text:
        n.only({"name", "kind", "rect", "anchor", "layer", "order", "text", "size", "colour", "align",
                "active", "children"});
        break;
    case UiElement::Kind::Button:
        n.only({"name", "kind", "rect", "anchor", "layer", "order", "colour", "label", "size", "op", "active",
                "children"});
        break;
    case UiElement::Kind::Toggle:
        n.only({"name", "kind", "rect", "anchor", "layer", "order", "colour", "op", "group", "on", "active",
                "children"});
        break;
    case UiElement::Kind::Slider:
        n.only({"name", "kind", "rect", "anchor", "layer", "order", "colour", "op", "min", "max", "value",
                "active", "children"});
        break;
    }

    Node rect = n["rect"];
    if (!rect.is_array() || rect.size() != 4) rect.fail("should be [x, y, width, height]");
    std::vector<float> r = rect.number_list();
    e.x = r[0];
    e.y = r[1];
    e.w = r[2];
    e.h = r[3];
    // Tested against the whole reference screen at every depth of the tree, not against the
    // parent's rectangle. An element at x 1200 with width 100 ends at 1300 and is refused; one
    // ending exactly at 1280 is accepted.
    if (e.w < 0 || e.h < 0 || e.x < 0 || e.y < 0 || e.x + e.w > kW || e.y + e.h > kH)
        rect.fail("lies outside the 1280 x 720 reference screen");
    // The name is looked up here only to prove that it exists; build looks it up again and uses
    // the result without a check.
    if (auto a = n.get("anchor")) {
        e.anchor = a->string();
        if (!engine::ui::anchor_named(e.anchor))
            a->fail("no anchor \"" + e.anchor +
                    "\" (top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right, "
                    "stretch, stretch-top, stretch-bottom)");
    }
    if (auto l = n.get("layer")) {
        e.layer = l->string();
        bool known = false;
        for (const auto& [name, band] : kLayers)
            known = known || e.layer == name;
        if (!known) l->fail("no layer \"" + e.layer + "\" (hud, panel, dialog, veil, flash)");
    }
    e.order = n.has("order") ? n["order"].integer() : 0;
    if (auto i = n.get("icon")) e.icon = i->string();
    if (auto p = n.get("pivot")) {
        if (!p->is_array() || p->size() != 2) p->fail("should be [x, y], shares of the rect");
        std::vector<float> v = p->number_list();
        e.pivot = {v[0], v[1]};
    }
    e.active = n.boolean("active", true);

    if (e.kind == UiElement::Kind::Text) {
        e.text = n.string("text");
        e.size = n.number("size");
        if (auto c = n.get("colour")) e.text_colour = read_colour(*c, colours);
        if (auto a = n.get("align")) {
            const std::string al = a->string();
            if (al == "left")
                e.align = Text::Align::Left;
            else if (al == "right")
                e.align = Text::Align::Right;
            else if (al != "centre")
                a->fail("no alignment \"" + al + "\" (left, centre, right)");
        }
    } else if (e.kind != UiElement::Kind::Group) {
        // Only a button may leave its colour out; the other picture kinds must give one.
        if (e.kind == UiElement::Kind::Button)
            e.colour = n.has("colour") ? read_colour(n["colour"], colours) : kButtonColour;
        else
            e.colour = read_colour(n["colour"], colours);
        e.taps = n.boolean("taps", true);
        e.fill = n.number("fill", 1.0f);
        if (e.fill < 0.0f || e.fill > 1.0f) n["fill"].fail("a fill lies in 0..1");
        if (auto m = n.get("fill_method")) {
            const std::string method = m->string();
            if (method == "radial")
                e.fill_method = Image::FillMethod::Radial;
            else if (method != "horizontal")
                m->fail("no fill method \"" + method + "\" (horizontal, radial)");
        }
    }
    if (e.kind == UiElement::Kind::Button) {
        // Kept apart from the text so that an empty label and no label differ: with "label" set to
        // "" a text object is still made, which code can fill later, and without the field there
        // is none.
        e.has_label = n.has("label");
        e.text = n.string("label", "");
        e.size = n.number("size", 22.0f);
    }
    if (e.kind == UiElement::Kind::Button || e.kind == UiElement::Kind::Toggle ||
        e.kind == UiElement::Kind::Slider) {
        // A single operation may be written without a list. Either way they end up in ops in file
        // order, which is the order they are called in.
        Node op = n["op"];
        if (op.is_array()) {
            if (op.size() == 0) op.fail("a control calls at least one operation");
            for (const Node& o : op.items())
                e.ops.push_back(read_op(o));
        } else {
            e.ops.push_back(read_op(op));
        }
    }
    if (e.kind == UiElement::Kind::Toggle) {
        e.group = n.integer("group", -1);
        e.on = n.boolean("on", false);
    }
    if (e.kind == UiElement::Kind::Slider) {
        e.min = n.number("min");
        e.max = n.number("max");
        // Equal bounds are refused too: 5 and 5 fails as surely as 6 and 5.
        if (!(e.min < e.max)) n["max"].fail("a slider's max lies above its min");
        // Stays empty when the data gives no value, and build then leaves the slider at the value
        // it was created with.
        if (auto v = n.get("value")) {
            e.value = v->number();
            if (*e.value < e.min || *e.value > e.max)
                v->fail("a slider's value lies between its min and max");
        }
    }
    if (e.kind == UiElement::Kind::Check) e.box = n.boolean("box", true);
    if (auto children = n.get("children"))
        for (const Node& c : children->items())
            e.children.push_back(read_element(c, colours));
    return e;
}

// Walks down carrying the nearest enclosing toggle and slider, so a check may sit several levels
// below its toggle, for instance inside a group. These are the same rules by which Builder ties
// checks and fills to their controls, and they are why it can use those pointers without testing
// them.
void check_element(const UiSheet& sheet, const UiElement& e, const UiElement* toggle,
                   const UiElement* slider) {
    if (e.kind == UiElement::Kind::Check && !toggle)
        throw DataError(sheet.file, e.line, e.field, "a check shows a toggle's state: put it inside one");
    if (e.kind == UiElement::Kind::Fill && !slider)
        throw DataError(sheet.file, e.line, e.field, "a fill shows a slider's value: put it inside one");
    for (const UiElement& c : e.children)
        check_element(sheet, c, e.kind == UiElement::Kind::Toggle ? &e : toggle,
                      e.kind == UiElement::Kind::Slider ? &e : slider);
}

// Substitutes before looking up, so a name with a placeholder is tested as it will be called. The
// error carries the line of the operation itself, not that of its element.
void check_element_ops(const UiSheet& sheet, const UiElement& e, const OpTable& ops,
                       const Substitutions& subs) {
    for (const OpRef& op : e.ops)
        if (ops.find(substitute(op.name, subs)) == ops.end())
            throw DataError(sheet.file, op.line, op.field,
                            "no operation \"" + substitute(op.name, subs) + "\" in this scene (on \"" +
                                substitute(e.name, subs) + "\")");
    for (const UiElement& c : e.children)
        check_element_ops(sheet, c, ops, subs);
}

// The state of one build_ui call. It holds references to that call's arguments and result, so it
// must not outlive the call. The toggle and slider pointers are the nearest enclosing controls at
// the current point of the walk, null outside one.
struct Builder {
    Scene& s;
    const OpTable& ops;
    const Substitutions& subs;
    BuiltUi& out;
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;

    // The calls a control makes, copied out of the table now so a press needs no table.
    std::vector<std::pair<Operation, std::optional<int>>> bind(const UiElement& e) const {
        std::vector<std::pair<Operation, std::optional<int>>> calls;
        for (const OpRef& op : e.ops) {
            std::string name = substitute(op.name, subs);
            auto it = ops.find(name);
            // build_ui does not run check_ops itself. Reaching this means the caller skipped the
            // check, or checked with substitutions other than the ones it builds with.
            if (it == ops.end())
                throw std::logic_error("no operation \"" + name + "\" (the content check missed it)");
            calls.emplace_back(it->second, op.arg);
        }
        return calls;
    }

    // Works in a fixed order: create the object, apply picture, anchor and layer settings, attach
    // the control, register the name, build the children, and last set the first state and
    // activity. Children depend on the control already being in place.
    GameObject& build(const UiElement& e, Transform* parent) {
        const std::string name = substitute(e.name, subs);
        GameObject* g = nullptr;
        switch (e.kind) {
        case UiElement::Kind::Group:
            g = &s.create(name, parent);
            g->add_component<UiRect>(e.x, e.y, e.w, e.h);
            break;
        case UiElement::Kind::Text: {
            g = &make_text(s, name, substitute(e.text, subs), e.x, e.y, e.w, e.h, e.size, parent,
                           e.text_colour);
            g->get_component<Text>()->align = e.align;
            break;
        }
        case UiElement::Kind::Button: {
            // A panel with a button and its label, as make_button lays it out.
            auto calls = bind(e);
            g = &make_panel(s, name, e.x, e.y, e.w, e.h, e.colour, parent);
            // The listener owns a copy of the calls, since the local list ends with this case, and
            // reaches the object through a Ref that it tests on each press instead of keeping a
            // bare pointer.
            Ref<GameObject> me(g);
            g->add_component<Button>().add_listener([calls, me] {
                if (GameObject* o = me.get())
                    for (auto& [fn, arg] : calls)
                        fn(OpCall{*o, arg});
            });
            // The label is a child of the button but is given the button's own rectangle. It is
            // not entered in by_name, so BuiltUi cannot find it under its "_Label" name.
            if (e.has_label)
                make_text(s, name + "_Label", substitute(e.text, subs), e.x, e.y, e.w, e.h, e.size,
                          &g->transform());
            break;
        }
        case UiElement::Kind::Check: {
            // An empty box under the tick, so a toggle that is off still reads as a switch (unless the data
            // draws its own).
            if (!e.box) {
                g = &make_panel(s, name, e.x, e.y, e.w, e.h, e.colour, parent);
                break;
            }
            // For a tick of 20 x 20 at (100, 100) the frame is 24 x 24 at (98, 98) and the dark
            // inside 18 x 18 at (101, 101), which leaves a rim 3 units wide. Frame and tick are
            // siblings, so hiding the tick alone leaves the empty box. Neither part of the box
            // takes taps.
            GameObject& frame = make_panel(s, name + "_Box", e.x - 2, e.y - 2, e.w + 4, e.h + 4,
                                           engine::Color(0.62f, 0.66f, 0.74f, 1.0f), parent);
            frame.get_component<Image>()->raycast_target = false;
            make_panel(s, name + "_BoxInside", e.x + 1, e.y + 1, e.w - 2, e.h - 2,
                       engine::Color(0.06f, 0.07f, 0.1f, 1.0f), &frame.transform())
                .get_component<Image>()
                ->raycast_target = false;
            g = &make_panel(s, name, e.x, e.y, e.w, e.h, e.colour, parent);
            break;
        }
        // Panel, toggle, slider and fill all start as a plain panel; what makes the last three
        // behave differently is attached further down.
        default:
            g = &make_panel(s, name, e.x, e.y, e.w, e.h, e.colour, parent);
            break;
        }
        if (Image* img = g->get_component<Image>()) {
            img->raycast_target = e.taps;
            img->fill_amount = e.fill;
            img->fill_method = e.fill_method;
            if (!e.icon.empty()) img->texture = icons::get(e.icon);
        }
        if (UiRect* r = g->get_component<UiRect>()) {
            if (!e.anchor.empty()) r->anchor = engine::ui::anchor_named(e.anchor);
            r->pivot = e.pivot;
        }
        // An element without a layer matches nothing here, and its order then has no effect: order
        // counts only together with a layer.
        for (const auto& [layer, band] : kLayers)
            if (e.layer == layer) in_band(*g, band, e.order);
        // Saved so that leaving this element restores the outer control for the siblings that
        // follow.
        Toggle* outer_toggle = toggle;
        Slider* outer_slider = slider;
        if (e.kind == UiElement::Kind::Toggle) {
            auto calls = bind(e);
            Toggle& t = g->add_component<Toggle>();
            t.group = e.group;
            Ref<GameObject> me(g);
            t.add_listener([calls, me](bool on) {
                if (GameObject* o = me.get())
                    for (auto& [fn, arg] : calls)
                        fn(OpCall{*o, arg, on});
            });
            toggle = &t;
        } else if (e.kind == UiElement::Kind::Slider) {
            auto calls = bind(e);
            Slider& sl = g->add_component<Slider>();
            sl.min_value = e.min;
            sl.max_value = e.max;
            if (e.value) sl.set_value_without_notify(*e.value);
            Ref<GameObject> me(g);
            // The new value is not passed on: an operation has to read it from the slider on the
            // object it gets as self. The value field of OpCall stays false here, as it does for
            // buttons.
            sl.add_listener([calls, me](float) {
                if (GameObject* o = me.get())
                    for (auto& [fn, arg] : calls)
                        fn(OpCall{*o, arg});
            });
            slider = &sl;
        } else if (e.kind == UiElement::Kind::Check) {
            g->add_component<game::ToggleCheck>().toggle = toggle;
        } else if (e.kind == UiElement::Kind::Fill) {
            g->add_component<game::SliderFill>().slider = slider;
        }
        // emplace keeps the entry already present, so of two objects with the same name the one
        // built first is found, and a parent wins over a child. Both still exist in the scene.
        out.by_name.emplace(name, g);
        for (const UiElement& c : e.children)
            build(c, &g->transform());
        // Each nested build has put the pointer back, so it names this element's own toggle again.
        // The state is set once the checks below it exist, and without notifying, so opening a
        // panel calls no operation.
        if (e.kind == UiElement::Kind::Toggle && e.on) toggle->set_is_on_without_notify(true);
        toggle = outer_toggle;
        slider = outer_slider;
        // An inactive element is still built in full, children and name included, so a scene can
        // find it and switch it on later.
        if (!e.active) g->set_active(false);
        return *g;
    }
};

} // namespace

const std::vector<UiElement>& UiSheet::section(std::string_view name) const {
    auto it = sections.find(name);
    if (it == sections.end()) throw DataError(file, 1, "panels/" + std::string(name), "missing section");
    return it->second;
}

UiSheet read_ui_sheet(const Node& root) {
    UiSheet sheet;
    sheet.file = root.file_name();
    Colours colours;
    // The map grows while it is being read, so one named colour may refer to another only if that
    // one was read before it.
    if (auto c = root.get("colours"))
        for (const std::string& key : c->keys())
            colours.emplace(key, read_colour((*c)[key], colours));
    Node panels = root["panels"];
    for (const std::string& key : panels.keys()) {
        std::vector<UiElement>& list = sheet.sections[key];
        for (const Node& n : panels[key].items())
            list.push_back(read_element(n, colours));
        // Runs on finished trees, starting with no toggle or slider, so a check or fill at the top
        // level of a section is refused.
        for (const UiElement& e : list)
            check_element(sheet, e, nullptr, nullptr);
    }
    return sheet;
}

// Goes through the text once, and inserted words are not searched again. With number set to 3,
// "Mission {number}" becomes "Mission 3". A placeholder without an entry, or a brace that is never
// closed, is copied unchanged; only the brace itself is stepped over, so "{a{number}" still
// becomes "{a3".
std::string substitute(const std::string& text, const Substitutions& subs) {
    if (subs.empty() || text.find('{') == std::string::npos) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            auto close = text.find('}', i);
            if (close != std::string::npos) {
                auto it = subs.find(std::string_view(text).substr(i + 1, close - i - 1));
                if (it != subs.end()) {
                    out += it->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// Covers each section with each set of substitutions, since a placeholder can lead to a different
// operation per variant. The default is one empty set, which tests names as written; an empty list
// of variants would test nothing.
void check_ops(const UiSheet& sheet, const OpTable& ops, const std::vector<Substitutions>& variants) {
    for (const auto& [name, list] : sheet.sections)
        for (const UiElement& e : list)
            for (const Substitutions& subs : variants)
                check_element_ops(sheet, e, ops, subs);
}

GameObject& BuiltUi::operator[](std::string_view name) const {
    auto it = by_name.find(name);
    if (it == by_name.end()) throw std::out_of_range("no UI object \"" + std::string(name) + "\" was built");
    return *it->second;
}

// The returned pointers refer to objects created in the scene. The section is looked up before
// anything is created, so a missing one throws without leaving objects behind.
BuiltUi build_ui(Scene& s, const UiSheet& sheet, std::string_view section, const OpTable& ops,
                 Transform* parent, const Substitutions& subs) {
    BuiltUi out;
    Builder b{s, ops, subs, out};
    for (const UiElement& e : sheet.section(section))
        out.roots.push_back(&b.build(e, parent));
    return out;
}

} // namespace scenes
