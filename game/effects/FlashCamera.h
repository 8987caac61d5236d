// A white flash over the screen that fades away in one second: a hard knock of the player's vehicle calls
// MineHit. With "Reduce flashing" on the flash starts faint and fades over the same second.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Ui.h"

namespace game {

class FlashCamera : public engine::Behaviour {
  public:
    engine::Ref<engine::UiGroup> myCG; // usually over a full-screen white image
    bool flash = false;

    // The opacity a flash starts at with "Reduce flashing" on.
    static constexpr float kFaintPeak = 0.2f;

    void MineHit();
    void update() override;

  private:
    float peak_ = 1.0f;
};

} // namespace game
