// The tunings of the game's own vehicles, read from the shipped data (data/scenes/vehicles.json), so tests
// drive the vehicles the player drives.
#pragma once

#include "engine/data/DataFile.h"
#include "engine/data/DataRoot.h"
#include "kit/VehicleController.h"

#include <stdexcept>
#include <string>

namespace testdata {

// "FireTruck", "PoliceCar", "Ambulance" or "SportsCar".
inline kit::VehicleTuning shipped_tuning(const std::string& vehicle) {
    auto file = engine::data::DataFile::load(engine::data::data_root() / "scenes" / "vehicles.json",
                                             "scenes/vehicles.json");
    for (const engine::data::Node& n : file->root()["garage"].items())
        if (n.string("name") == vehicle) return kit::VehicleTuning::read(n["tuning"]);
    throw std::runtime_error("no garage vehicle " + vehicle + " in the shipped data");
}

} // namespace testdata
