// Finds the player's vehicle again whenever it went away.
#include "game/camera/Text_lookat.h"

#include "game/camera/LookAt.h"

namespace game {

void Text_lookat::update() {
    if (!target) target = LookAt::player_vehicle();
}

} // namespace game
