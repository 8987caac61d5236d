// One promotion banner of the UI: shows the image the promotion manager chose for its place once the
// selection is ready, follows every re-selection, and opens the promoted app's store page when pressed.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

namespace game {

class IAS_Handler : public engine::Behaviour {
  public:
    int bannerID = 1;           // which banner of the selection, from 1
    bool backscreen_ad = false; // the back-screen selection instead of the main one
    bool textureSet = false;
    float LastUpdated = 0.0f;
    engine::Ref<engine::Image> TextureIas;

    void awake() override;
    void start() override;
    void update() override;

    // Bound to the banner's button.
    void FncBtnPress();

  private:
    void LoadTexture();
    void sync_button();
    bool shown_ = false; // a picture has been taken over and is on screen
};

} // namespace game
