// The call dispatchers' shared result flow.
#include "game/missions/JobResult.h"

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Store.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/MissionSignals.h"

#include <string>

namespace game {

void JobResultPanel::show(bool completed) const {
    set_active(panel, true);
    if (engine::Text* t = text.get()) t->text = completed ? "Job Completed" : "Your are Late";
    // Both faces are set on every call because the panel is reused; otherwise the face from an
    // earlier, different outcome would stay on beside the new one.
    set_active(smiley, completed);
    set_active(sad, !completed);
}

void JobResultPanel::close(engine::Scene& scene) const {
    // Nothing here waits for the advert: the panel is hidden right after the signal is emitted.
    scene.signal<ShowLoadingAdvert>().emit();
    set_active(panel, false);
}

void count_failed_job(GameManager* gm, engine::Store& store) {
    // Without a manager the stored count stays untouched too, since the new value comes from its
    // field.
    if (!gm) return;
    gm->IsMissionIsActive = false;
    gm->Mission_Completed_Counter += 1;
    store.set_int(Prefs::kMissionCompletedCounter, gm->Mission_Completed_Counter);
}

void pay_job_reward(GameManager* gm, engine::Store& store) {
    if (!gm) return;
    // Builds on the stored total, not the field: 250 stored gives 350, a missing entry gives 100,
    // and a sum past the int maximum stays at that maximum.
    gm->total_diamond_collected =
        engine::saturating_add(store.get_int(Prefs::kTotalDiamondCollected, 0), 100);
    if (engine::Text* cash = gm->CashShow.get()) cash->text = std::to_string(gm->total_diamond_collected);
    store.set_int(Prefs::kTotalDiamondCollected, gm->total_diamond_collected);
}

} // namespace game
