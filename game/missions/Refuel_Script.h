// The vehicle's fuel as a needle on the HUD's gauge: it drains while the player drives outside missions,
// and when the tank is empty the refuelling panel holds the vehicle, fills the tank and offers GO.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

namespace game {

class Refuel_Script : public engine::Behaviour {
  public:
    // The first instance created.
    static engine::Ref<Refuel_Script> instance;

    static constexpr float kEmpty = -70.0f;
    static constexpr float kFullDraining = 120.0f;
    static constexpr float kFullFilling = 70.0f;

    engine::Ref<engine::Image> FuelNeedle;
    engine::Ref<engine::Image> RefuelNeedle;
    engine::Ref<engine::GameObject> RefuelPanel;
    engine::Ref<engine::GameObject> Refuel_GO_BUTTON;
    engine::Ref<engine::GameObject> LoadingAdvert;

    float thisAngleFUel = 120.0f;
    float FuelX = 0.0f;
    bool refuelBool = false;
    bool refuelBool2 = false;

    void awake() override;
    void start() override;
    void update() override;

    void Refuel_ToGamePlay();
    void RefeulDone();
    void ShowLoading_Advert();

  private:
    engine::Sequence refuel_advert();
    void draw(const engine::Ref<engine::Image>& needle) const;
};

} // namespace game
