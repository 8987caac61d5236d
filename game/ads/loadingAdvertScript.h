// The loading panel shown for a few seconds before a full-screen advert: asked to show an advert, it checks
// that an interstitial is ready, covers the screen, shows the advert after 3 s and clears up 0.2 s later.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace game {

class loadingAdvertScript : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> LoadingAdvert;
    static engine::Ref<loadingAdvertScript> Instance;

    void ShowLoading_Advert();

    void awake() override;
    void start() override;

  private:
    engine::Sequence panel_sequence();
};

} // namespace game
