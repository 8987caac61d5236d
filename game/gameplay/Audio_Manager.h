// The sound-effect player that outlives scene changes: the first one stays for the whole run and any later
// copy removes its own object. Buttons play a clip through it; the level plays a random pick of clips at a
// slightly random pitch, so repeated effects do not sound the same.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace engine {
class AudioSource;
struct AudioClip;
} // namespace engine

namespace game {

class Audio_Manager : public engine::Behaviour {
  public:
    // The first manager created; one whose object is gone counts as unset.
    static engine::Ref<Audio_Manager> instance;

    engine::Ref<engine::AudioSource> efxSource;
    float lowpitchRange = 0.95f;
    float highPitchRange = 1.05f;

    void awake() override;

    void PlaySinge(const std::shared_ptr<engine::AudioClip>& clip);
    void RandomizeSfx(const std::vector<std::shared_ptr<engine::AudioClip>>& clips);
};

} // namespace game
