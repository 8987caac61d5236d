// The backing of a row of promotion banners, with its heading: out of sight, and letting taps through,
// until one of its banners shows a picture, so the title screen never carries an empty strip.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace game {

class IAS_Handler;

class PromoStrip : public engine::Behaviour {
  public:
    std::vector<engine::Ref<IAS_Handler>> banners;
    engine::Ref<engine::GameObject> heading;

    void awake() override;
    void update() override;
    // Whether a banner of the strip shows a picture now.
    bool any_banner_shown() const;
    bool showing() const { return showing_; }

  private:
    void show(bool on);
    engine::Color colour_;
    bool showing_ = false;
    bool settled_ = false;
};

} // namespace game
