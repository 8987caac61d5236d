// Small helpers of the menu: views that show the state of controls and records (ticks, fills, locks,
// the chosen quality), the fade overlay and the smoke tint.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <memory>

namespace engine {
class Animator;
class Image;
class Material;
class Selectable;
class Slider;
class Toggle;
} // namespace engine
namespace game {
class MainMenu;
}

namespace game {

// Shows its object's image while the toggle is on.
class ToggleCheck : public engine::Behaviour {
  public:
    engine::Ref<engine::Toggle> toggle;
    void update() override;
};

// Fills its image to the slider's value.
class SliderFill : public engine::Behaviour {
  public:
    engine::Ref<engine::Slider> slider;
    void update() override;
};

// Marks the level entries: a lock over every locked level, and locked entries do not react.
class LevelListView : public engine::Behaviour {
  public:
    engine::Ref<game::MainMenu> menu;
    void update() override;
};

// Highlights the quality button of the level in force.
class QualityButtonView : public engine::Behaviour {
  public:
    int level = 1; // counted from 1, as the buttons pass it
    void update() override;
};

// Fades a full-screen black image in while the animator's "FadeOut" is set.
class FadeOverlay : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> animator;
    float seconds = 1.2f;
    void update() override;
};

// The rim material's look: it shows its "_DiffuseColor" (what the menu restores at start) until paint sets
// its main colour, so a stored rim colour is what the player sees after a restart.
class RimPaint : public engine::Behaviour {
  public:
    std::shared_ptr<engine::Material> material;
    void update() override;

  private:
    bool applied_ = false;
};

// Colours the tyre smoke with its material's tint.
class SmokeTint : public engine::Behaviour {
  public:
    std::shared_ptr<engine::Material> material;
    void update() override;
};

// Shows the paint controls again whenever the vehicle on display is owned (the menu hides them for one that
// is not).
class PaintControlView : public engine::Behaviour {
  public:
    engine::Ref<game::MainMenu> menu;
    void late_update() override;
};

} // namespace game
