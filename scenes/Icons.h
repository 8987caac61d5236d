// The game's icons as the scenes use them: PNGs under data/icons/ read through the image decoder once and
// shared, and a helper that puts one on a button beside its label.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
struct Texture;
}

namespace scenes::icons {

// The icon data/icons/NAME.png, or null (with one log line naming the file) when it is missing or broken:
// the image then draws as its plain colour.
std::shared_ptr<engine::Texture> get(const std::string& name);
// Where the icons are read from: icons/ in the game's data folder.
std::filesystem::path folder();

} // namespace scenes::icons

namespace scenes {

// Puts the icon at the left end of the button (square, as tall as the button allows) and moves the label
// to the rest of it. Taps on the icon go to the button.
engine::GameObject& with_icon(engine::Scene& s, engine::GameObject& button, const std::string& icon);

} // namespace scenes
