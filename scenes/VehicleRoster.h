// The player's five vehicles as the showroom and the city's garage both list them, in one order: showroom
// vehicle k is the garage's card Car(k + 1) and "car_Bought" k.
#pragma once

#include <array>

namespace scenes {

struct RosterVehicle {
    const char* name;
    int score_price;   // in the showroom, and with the garage's "Buy with score"
    int diamond_price; // in the garage (vehicle 0 is free)
};

inline constexpr std::array<RosterVehicle, 5> kRoster = {{{"Fire Engine", 0, 0},
                                                          {"Police Interceptor", 20000, 300},
                                                          {"Ambulance", 30000, 600},
                                                          {"Rapid Response Coupe", 45000, 900},
                                                          {"Rescue Van", 80000, 1200}}};

} // namespace scenes
