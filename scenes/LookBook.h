// The materials' looks as the game's data gives them (data/scenes/looks.json): per section ("palette",
// "city", "missions", "menu") a colour, surface and emission by material name, and in "city" the lists the
// city picks from in turn. Scenes make fresh materials from it at each build.
#pragma once

#include "engine/core/Math.h"
#include "engine/data/DataFile.h"
#include "engine/looks/Material.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scenes {

struct LookSpec {
    std::string name;
    engine::Color colour = engine::Color::white();
    engine::Material::Surface surface = engine::Material::Surface::Opaque;
    engine::Color emission{0.0f, 0.0f, 0.0f, 0.0f}; // alpha 0: none
};

struct LookBook {
    std::map<std::string, std::map<std::string, LookSpec, std::less<>>, std::less<>> sections;
    std::map<std::string, std::vector<LookSpec>, std::less<>> lists; // of "city"

    // A new material of the look; the content check makes sure every look a builder asks for is there.
    std::shared_ptr<engine::Material> make(std::string_view section, std::string_view name) const;
    std::vector<std::shared_ptr<engine::Material>> make_list(std::string_view list) const;
};

// Throws engine::data::DataError on a fault, a look the builders need that is not there among them.
LookBook read_look_book(const engine::data::Node& root);

} // namespace scenes
