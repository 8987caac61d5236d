// An emergency vehicle's flashing lights: a front pair of glow groups that take turns left and right, and a
// rear chain of three groups lit one after another, every `waitt` seconds of game time while the level's
// siren switch (GameManager's Start_Seiran) is on. Sits on the vehicle, above a first child that holds the
// glows; with the siren off that child is hidden.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class LensFlare;
class Light;
} // namespace engine

namespace game {

class SirensLights : public engine::Behaviour {
  public:
    using Flares = std::vector<engine::Ref<engine::LensFlare>>;

    Flares LeftFlares;
    Flares RigthFlares;
    Flares RL1, RL2, RL3;
    bool Flare_No = false; // kept for the scenes; nothing reads it
    bool Light_flare = false;
    bool Rear_flare_1 = false, Rear_flare_2 = false, Rear_flare_3 = false;
    float xtime = 0.0f;
    float waitt = 0.2f;
    float wait_time = 0.0f;

    // Each switches one group to !Light, then another to Light.
    void Left(bool Light);
    void Rigth(bool Light);
    void FUNCTION_RL1(bool Light);
    void FUNCTION_RL2(bool Light);
    void FUNCTION_RL3(bool Light);
    // Every group lit.
    void StopLigthing();

    void start() override;
    void update() override;

    // Seconds a glow takes to come up or die away: 0 flips it at once; the "Reduce flashing" setting gives
    // a slow fade. Read from the saved settings at the first frame.
    static constexpr float kGentleFade = 0.45f;
    float glow_fade() const { return fade_; }

  private:
    // With a fade, the lamp lights ease with their glows instead of snapping on and off.
    struct EasedLamp {
        engine::Ref<engine::LensFlare> flare;
        engine::Ref<engine::Light> light;
        float full = 0.0f;
        float level = 0.0f;
    };
    void switch_group(const Flares& flares, bool on);
    void apply_fade();
    void ease_lamps();
    float fade_ = 0.0f;
    std::vector<EasedLamp> eased_;
};

// A glow switched on or off, and what lights with it on its object: the lamp light, so the light falls where
// the glow is, and the lit lens. Gently (with a fade) only the glow: the light is eased by SirensLights and
// the lens stays dark.
void set_flare_lit(engine::LensFlare& flare, bool on, bool gently = false);

} // namespace game
