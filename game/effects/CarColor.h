// Paints a vehicle's body: finds the body among the shape's own material copies by comparing their text
// form with a reference material's, then sets that copy's main colour every frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>

namespace engine {
class Material;
class Shape;
} // namespace engine

namespace game {

class CarColor : public engine::Behaviour {
  public:
    engine::Color car_color = engine::Color::white();
    std::shared_ptr<engine::Material> car_main_color; // the reference: the body's material before copying
    engine::Ref<engine::Shape> car_renderer;
    int mat_index = 0;

    // Characters of the two texts compared.
    static constexpr std::size_t kCompared = 23;
    // Whether a material's text form names the reference by the first-characters rule.
    static bool same_start(const std::string& material_text, const std::string& reference_text);
    // The index of the body among the shape's own copies: the last that matches by the first-characters
    // rule; where no text is long enough for that rule to tell, the last copy made of a material of the
    // reference's name; else 0.
    static int find_body(engine::Shape& shape, const engine::Material& reference);

    void start() override;
    void update() override;
};

} // namespace game
