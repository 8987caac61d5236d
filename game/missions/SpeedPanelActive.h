// Put on a panel that must stop the game while it is shown: showing it hides the story missions' minimap
// and freezes time; hiding it brings both back.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class SpeedPanelActive : public engine::Behaviour {
  public:
    void on_enable() override;
    void on_disable() override;
};

} // namespace game
