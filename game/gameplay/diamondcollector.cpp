// Taking a diamond pickup.
#include "game/gameplay/diamondcollector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"

#include <string>

namespace game {

void diamondcollector::on_trigger_enter(engine::Collider& other) {
    if (other.game_object().tag() != "Player") return;
    // Contacts of one step arrive together: a pickup already taken in it gives nothing more.
    if (!game_object().active_in_hierarchy()) return;

    // The visible diamond is the parent; this trigger goes with it.
    engine::Transform* parent = transform().parent();
    (parent ? parent->game_object() : game_object()).set_active(false);

    // The stored total is the reference: reload it, add, show and store.
    const int total = engine::saturating_add(Prefs::get_int(Prefs::kTotalDiamondCollected), kDiamondValue);
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->total_diamond_collected = total;
        if (auto* label = gm->CashShow.get()) label->text = std::to_string(total);
    }
    Prefs::set_int(Prefs::kTotalDiamondCollected, total);
}

} // namespace game
