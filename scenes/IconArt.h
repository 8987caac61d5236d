// The game's icons and gauge pictures, drawn in code with smooth edges: the source of the PNGs under
// data/icons/ (siren-icons writes them; a test keeps the two the same). Each is drawn large enough to stay
// sharp at 1080p and is shrunk with mipmaps below that.
#pragma once

#include "engine/image/Image.h"

#include <string>
#include <vector>

namespace scenes::icon_art {

struct Icon {
    std::string name; // the file name under data/icons/, without ".png"
    engine::Picture picture;
};

// Every icon the scenes use: diamond, happy, sad, lock, siren, water, fuel, arrow, drift_wheel, the fuel
// gauge's face and needle (fuel_face, fuel_needle) and the refuelling panel's (refuel_face, refuel_needle).
std::vector<Icon> all();

// The gauges' geometry, shared with the scenes that place their needles: the needle turns about the hub,
// which lies at these shares of the picture's width and height.
inline constexpr float kGaugeHubX = 0.5f, kGaugeHubY = 0.1f;
// Picture sizes of the gauges (width, height), in the shape of their rects on screen.
inline constexpr int kGaugeWidth = 400, kGaugeHeight = 250;

} // namespace scenes::icon_art
