// The sound-effect player that survives scene loads.
#include "game/gameplay/Audio_Manager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

// Keeps one effect player for the run and plays clips through its single source. In awake a
// manager either claims the shared handle or destroys its own object; the play methods then set
// the clip before starting the source.
engine::Ref<Audio_Manager> Audio_Manager::instance;

void Audio_Manager::awake() {
    if (instance.get() && instance.get() != this) {
        scene().destroy(game_object());
        return;
    }
    instance = this;
    // Marks the topmost ancestor rather than this object, so the parents it hangs under persist
    // with it.
    engine::Transform* root = &transform();
    while (root->parent())
        root = root->parent();
    runtime().dont_destroy_on_load(root->game_object());
}

void Audio_Manager::PlaySinge(const std::shared_ptr<engine::AudioClip>& clip) {
    engine::AudioSource* source = efxSource.get();
    if (!source || !clip) return;
    source->clip = clip;
    source->play();
}

void Audio_Manager::RandomizeSfx(const std::vector<std::shared_ptr<engine::AudioClip>>& clips) {
    engine::AudioSource* source = efxSource.get();
    if (clips.empty()) {
        engine::log("Audio_Manager: no clips to pick from");
        return;
    }
    engine::Random& random = runtime().random();
    // The upper bound passed is the last index; the empty check above keeps it from being -1.
    const int index = random.range_int(0, static_cast<int>(clips.size()) - 1);
    const float pitch = random.range_float(lowpitchRange, highPitchRange);
    // Checked after both draws, so the random generator is asked for the same two values with or
    // without a source.
    if (!source) return;
    source->pitch = pitch;
    source->clip = clips[static_cast<std::size_t>(index)];
    source->play();
}

} // namespace game
