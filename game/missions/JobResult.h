// The result panel both call dispatchers show when a job ends, and what comes with it: the face and text of
// the outcome, the 100 diamonds of a completed job, the stored count of a failed one, and the close through
// the loading advert. Each dispatcher keeps its own fields and timing; this is the flow they share.
#pragma once

#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Scene;
class Store;
class Text;
} // namespace engine

namespace game {

class GameManager;

struct JobResultPanel {
    const engine::Ref<engine::GameObject>& panel;
    const engine::Ref<engine::GameObject>& smiley;
    const engine::Ref<engine::GameObject>& sad;
    const engine::Ref<engine::Text>& text;

    // Opens the panel with the smiley and "Job Completed", or the sad face and "Your are Late".
    void show(bool completed) const;
    // Closes it, through the loading advert where the level has one.
    void close(engine::Scene& scene) const;
};

// A late job: no job runs any more, and the failure counter goes up and is stored at once.
void count_failed_job(GameManager* gm, engine::Store& store);
// A completed job: 100 diamonds on top of the stored total, stored and shown on the HUD's count.
void pay_job_reward(GameManager* gm, engine::Store& store);

} // namespace game
