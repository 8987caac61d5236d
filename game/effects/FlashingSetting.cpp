// Reading and writing the "Reduce flashing" setting.
#include "game/effects/FlashingSetting.h"

#include "game/core/Prefs.h"

namespace game {

bool FlashingSetting::reduced() {
    return Prefs::get_int(Prefs::kReduceFlashing, 0) != 0;
}

void FlashingSetting::set_reduced(bool on) {
    Prefs::set_int(Prefs::kReduceFlashing, on ? 1 : 0);
}

} // namespace game
