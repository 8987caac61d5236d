// The JSON the runner's dump commands print: the saved store, one object, the live panels. Each is one line
// starting with '{', so a driving program can tell dumps from log lines.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace engine {
class GameObject;
class Runtime;
class Store;
} // namespace engine

namespace app {

// {"store":[{"key":..,"kind":"int"|"float"|"text","value":..}, ...]} sorted by key, as the store lists its
// keys (a file store its readable rows, a memory store what it holds).
nlohmann::ordered_json dump_store(engine::Store& store);

// {"object":..,"active":..,"active_self":..,"position":[x,y,z],"text":..|null,"color":[r,g,b,a]|null,
//  "children":[names]}. The colour is the Image's, else the Text's.
nlohmann::ordered_json dump_object(const engine::GameObject& object);

// {"panels":[{"name":..,"text":..|null}, ...]} over every live UI object, in draw order.
nlohmann::ordered_json dump_panels();

// {"stats":{"traffic_vehicles":..,"failed_spawns":..,"physics_bodies":..,"particles":..,"behaviours":..,
//  "frames":..,"fixed_steps":..,"game_time":..}}: the load the game runs under, for benchmarks and testers.
// Traffic figures come from the game (zero without the hook).
struct TrafficFigures {
    int vehicles = 0;
    int failed_spawns = 0;
};
nlohmann::ordered_json dump_stats(engine::Runtime& rt, const TrafficFigures& traffic);

// {"main_ready":..,"backscreen_ready":..,"main":[{"url":..,"image":..,"width":..,"height":..}, ...],
//  "backscreen":[...],"installed":[ids]}: the promotion manager's selections (width and height null for a
// banner without a texture); not ready and empty without a manager.
nlohmann::ordered_json dump_promo();

// A float as JSON in its shortest form (0.1f prints as 0.1, not 0.10000000149011612).
nlohmann::ordered_json json_number(float v);

// One line of compact JSON; bytes that are not UTF-8 are replaced rather than thrown over.
std::string json_line(const nlohmann::ordered_json& j);

} // namespace app
