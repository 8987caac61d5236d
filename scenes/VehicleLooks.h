// How the city's vehicles look: the garage's four (fire engine with ladder and water cannon, police car,
// ambulance, sports car) dressed over their physics body, and the traffic's cars, vans and taxis. Every
// vehicle is built from several shapes (body, cab, windows, lights, wheels that roll and steer).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "kit/VehicleController.h"
#include "scenes/CityLooks.h"

#include <string>

namespace scenes {

enum class GarageVehicle { FireEngine, Police, Ambulance, Sports, RescueVan };

// Dresses a garage vehicle's object (its own shape is hidden: the parts draw it). Returns the object the
// water cannon's nozzle looks are built on for the fire engine, else nullptr.
void dress_garage_vehicle(engine::Scene& s, engine::GameObject& car, GarageVehicle kind,
                          const kit::VehicleTuning& tuning, const CityLooks& looks);

// The water cannon's turret and barrel, as parts of the nozzle object (they turn with it).
void dress_water_cannon(engine::Scene& s, engine::GameObject& nozzle, const CityLooks& looks);

enum class TrafficKind { Car, Van, Taxi };
// Dresses a traffic vehicle whose origin is on the road and whose body box is `size`.
void dress_traffic_vehicle(engine::Scene& s, engine::GameObject& car, TrafficKind kind,
                           const engine::Vec3& size, MaterialRef paint, const CityLooks& looks);

} // namespace scenes
