// How a surface looks: named colour properties ("_Color" is the main one) and a main texture. Materials are
// shared by reference, so painting one repaints every shape that uses it.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Texture.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

class Material {
  public:
    explicit Material(std::string name = "Material") : name(std::move(name)) {}
    static std::shared_ptr<Material> make(std::string name, Color main = Color::white());

    std::string name;
    std::shared_ptr<Texture> main_texture;

    // How the renderer shades the surface. Opaque: lit by sun, sky and lamps. Glass: see-through by the main
    // colour's alpha, with a sky reflection. Water: moving waves and a reflection of the sky. Facade: a
    // building's wall, with rows of windows drawn on its side faces (some lit at dusk). Unlit: its own colour
    // only (markings seen from afar, light lenses), unaffected by shadows.
    enum class Surface { Opaque, Glass, Water, Facade, Unlit };
    Surface surface = Surface::Opaque;
    // Light the surface gives off by itself ("_EmissionColor", rgb times alpha): lit windows, lamps, lenses.
    static constexpr const char* kEmissionColor = "_EmissionColor";
    Color emission() const {
        return has_color(kEmissionColor) ? get_color(kEmissionColor) : Color(0, 0, 0, 0);
    }

    void set_color(const std::string& property, const Color& c) { colors_[property] = c; }
    // White for a property the material does not have.
    Color get_color(const std::string& property) const;
    bool has_color(const std::string& property) const { return colors_.count(property) != 0; }
    const std::map<std::string, Color>& colors() const { return colors_; }

    static constexpr const char* kMainColor = "_Color";
    Color color() const { return get_color(kMainColor); }
    void set_color(const Color& c) { set_color(kMainColor, c); }

    // The runtime's text form of a material: its name and its kind, "Body (Material)".
    std::string describe() const { return name + " (Material)"; }
    // A private copy for one shape, named with the copy marker: "Body (Instance)".
    std::shared_ptr<Material> make_instance() const;

  private:
    std::map<std::string, Color> colors_;
};

} // namespace engine
