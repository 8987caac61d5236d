// Reading the looks file and making materials from it.
#include "scenes/LookBook.h"

#include <stdexcept>

namespace scenes {

using engine::Color;
using engine::Material;
using engine::data::Node;

namespace {

// The looks each section must hold: the ones the builders ask for by name.
const std::map<std::string, std::vector<std::string>, std::less<>>& needed() {
    // Built on the first call and handed out by reference after that. read_look_book walks this
    // map, so its keys are also the sections that get read, and a name added here becomes
    // compulsory in the data file. A name that a builder passes to make but that is not listed
    // here is only found missing when the scene is built.
    static const std::map<std::string, std::vector<std::string>, std::less<>> names = {
        {"palette",
         {"Road", "Ground", "Building", "Glass", "Water", "Grass", "Trunk", "Leaves", "Diamond", "FireRed",
          "PoliceBlue", "White", "Dark", "Yellow", "Green"}},
        {"city",
         {"Asphalt",
          "AsphaltCrossing",
          "Marking",
          "MarkingYellow",
          "Pavement",
          "Kerb",
          "Grass",
          "ParkPath",
          "Earth",
          "GlassTower",
          "Roof",
          "RoofGravel",
          "RoofMetal",
          "RoofRed",
          "RoofGreen",
          "ShopFront",
          "AwningRed",
          "AwningGreen",
          "AwningBlue",
          "LampPole",
          "LampGlow",
          "Trunk",
          "BenchWood",
          "Bin",
          "HarbourWater",
          "Quay",
          "QuayEdge",
          "Bollard",
          "Hull",
          "HullStripe",
          "Deck",
          "Tyre",
          "Rim",
          "Chassis",
          "CarGlass",
          "Headlight",
          "Taillight",
          "Indicator",
          "Chrome",
          "Ladder",
          "SirenRedOn",
          "SirenRedOff",
          "SirenBlueOn",
          "SirenBlueOff",
          "FireEngineRed",
          "FireStripe",
          "PoliceBlue",
          "PoliceWhite",
          "AmbulanceWhite",
          "AmbulanceRed",
          "SportsYellow",
          "SportsBlack",
          "Skin",
          "Hair",
          "Trousers",
          "Helmet",
          "HiVis",
          "Charred",
          "TankerSilver",
          "BusOrange",
          "DiamondGem"}},
        {"missions",
         {"MissionStart", "MissionFinish", "MissionPickup", "MissionCheckpoint", "MissionArrest",
          "MissionYard", "HeliBody", "HeliGlass", "Rotor", "GetawayCar", "Drum", "Rope", "Cash"}},
        {"menu", {"GarageFloor", "GarageWall", "GarageStripe", "GarageLamp", "Stand", "StandRing"}},
    };
    return names;
}

// The city's lists and the least each must hold (the traffic's van and the tanker's cab pick paints by
// place).
const std::map<std::string, std::size_t, std::less<>> kLists = {
    {"facades", 1}, {"leaves", 2}, {"paints", 8}, {"shirts", 1}};

// Serves both the base colour and the emission, so one range check covers the two. The length is
// checked first because the return indexes c[0] to c[3].
Color read_colour(const Node& n) {
    std::vector<float> c = n.number_list();
    if (c.size() != 4) n.fail("should be [r, g, b, a]");
    // The upper bound is 8 for every part, alpha included: [4, 2, 0, 1] passes, while a part of 9
    // or -0.1 fails.
    for (float v : c)
        if (v < 0.0f || v > 8.0f) n.fail("colour parts lie in 0..1 (emission strength up to 8)");
    return Color(c[0], c[1], c[2], c[3]);
}

// The caller supplies the name, because a section look is named by its key and a list entry by its
// own "name" field.
LookSpec read_look(const Node& n, std::string name) {
    n.only({"name", "colour", "surface", "emission"});
    LookSpec l;
    l.name = std::move(name);
    l.colour = read_colour(n["colour"]);
    // Without this field the look keeps LookSpec's default, Opaque. An unknown word fails on the
    // field's own node.
    if (auto s = n.get("surface")) {
        const std::string surface = s->string();
        if (surface == "opaque")
            l.surface = Material::Surface::Opaque;
        else if (surface == "glass")
            l.surface = Material::Surface::Glass;
        else if (surface == "water")
            l.surface = Material::Surface::Water;
        else if (surface == "facade")
            l.surface = Material::Surface::Facade;
        else if (surface == "unlit")
            l.surface = Material::Surface::Unlit;
        else
            s->fail("no surface \"" + surface + "\" (opaque, glass, water, facade, unlit)");
    }
    // Left out, emission keeps alpha 0, which make and make_list take as no emission.
    if (auto e = n.get("emission")) l.emission = read_colour(*e);
    return l;
}

} // namespace

LookBook read_look_book(const Node& root) {
    root.only({"palette", "city", "missions", "menu"});
    LookBook book;
    for (const auto& [section, names] : needed()) {
        Node sec = root[section];
        auto& looks = book.sections[section];
        for (const std::string& key : sec.keys()) {
            // Skipped before the value is looked at, so a key such as "_note" may hold anything.
            if (!key.empty() && key[0] == '_') continue;
            Node n = sec[key];
            if (n.is_array()) {
                auto list = kLists.find(key);
                // An array is accepted only in "city" and only under a name in kLists: "paints"
                // under "menu" fails. The check also guards the use of list->second below.
                if (section != "city" || list == kLists.end())
                    n.fail("no list \"" + key +
                           "\" here (the city's lists: facades, leaves, paints, shirts)");
                // Entries keep the file's order, which matters to code that picks by place.
                std::vector<LookSpec>& out = book.lists[key];
                for (const Node& item : n.items())
                    out.push_back(read_look(item, item.string("name")));
                // Seven paints fail here, since kLists asks for eight.
                if (out.size() < list->second)
                    n.fail("needs at least " + std::to_string(list->second) + " looks");
            } else {
                // Looks beyond the needed ones are accepted and kept too.
                looks.emplace(key, read_look(n, key));
            }
        }
        // Runs once the whole section is read, so the order of keys in the file does not matter.
        for (const std::string& name : names)
            if (!looks.count(name)) sec.fail("no look \"" + name + "\": the scenes' builders use it");
    }
    // Catches a list left out altogether, and one written as a single look, which the loop above
    // files under sections instead.
    for (const auto& [list, least] : kLists)
        if (!book.lists.count(list)) root["city"].fail("no list \"" + list + "\"");
    return book;
}

// Each call builds a separate material, so a caller that recolours one leaves the book and other
// materials as they were.
std::shared_ptr<Material> LookBook::make(std::string_view section, std::string_view name) const {
    auto sec = sections.find(section);
    if (sec != sections.end()) {
        auto it = sec->second.find(name);
        if (it != sec->second.end()) {
            const LookSpec& l = it->second;
            auto m = Material::make(l.name, l.colour);
            m->surface = l.surface;
            // The emission colour is set only when its alpha is above 0; otherwise the material
            // keeps what Material::make gave it.
            if (l.emission.a > 0.0f) m->set_color(Material::kEmissionColor, l.emission);
            return m;
        }
    }
    // Reached when either the section or the name is unknown. It is a logic_error because the
    // wrong name comes from the calling code, while faults in the data are reported during
    // reading.
    throw std::logic_error("no look \"" + std::string(name) + "\" in " + std::string(section));
}

// Gives one new material per entry in the list's order, so index i here is entry i in the file.
std::vector<std::shared_ptr<Material>> LookBook::make_list(std::string_view list) const {
    std::vector<std::shared_ptr<Material>> out;
    auto it = lists.find(list);
    if (it == lists.end()) throw std::logic_error("no look list \"" + std::string(list) + "\"");
    for (const LookSpec& l : it->second) {
        auto m = Material::make(l.name, l.colour);
        m->surface = l.surface;
        if (l.emission.a > 0.0f) m->set_color(Material::kEmissionColor, l.emission);
        out.push_back(m);
    }
    return out;
}

} // namespace scenes
