// The vehicles as the game's data gives them (data/scenes/vehicles.json): the garage's four in the city with
// their tunings, paints and prices, and the menu showroom's models with their prices.
#pragma once

#include "engine/core/Math.h"
#include "engine/data/DataFile.h"
#include "kit/VehicleController.h"
#include "scenes/LookBook.h"
#include "scenes/VehicleLooks.h"

#include <string>
#include <vector>

namespace scenes {

struct GarageVehicleSpec {
    std::string name; // the vehicle's object in the city ("FireTruck")
    GarageVehicle kind = GarageVehicle::FireEngine;
    std::string paint; // a palette material's name
    int price = 0;     // diamonds; the first vehicle is free
    kit::VehicleTuning tuning;
};

struct ShowroomSpec {
    std::string name;
    int price = 0;   // score
    int garage = -1; // index of the garage vehicle it shows, or -1 for the van
    std::string van_paint;
    engine::Color van_colour = engine::Color::white();
    engine::Vec3 van_size{2.0f};
};

struct VehicleData {
    std::vector<GarageVehicleSpec> garage; // exactly five, in the roster's order (the showroom's too)
    std::vector<ShowroomSpec> showroom;
    // The garage's prices of vehicles 2 to 4, as the vehicle roster keeps them.
    std::vector<int> garage_prices() const;
};

// Throws engine::data::DataError on a fault (an unknown kind or paint, a missing tuning field).
// Paints are checked against the looks' palette.
VehicleData read_vehicle_data(const engine::data::Node& root, const LookBook& looks);

} // namespace scenes
