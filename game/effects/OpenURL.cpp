// The link opener.
#include "game/effects/OpenURL.h"

#include "engine/platform/AppServices.h"

namespace game {

void OpenURL::OpenTab(std::string URL) {
    engine::app_services().open_url(URL);
}

} // namespace game
