// The cross-promotion pieces of a scene: the promotion manager with its scene values, and the banner views
// (an image with a button that opens the promoted app's page). Each view is named after its place.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include "scenes/Content.h"

#include <optional>
#include <string>

namespace game {
class IAS_Manager;
}

namespace scenes {

// The promotion manager of a scene, on an object named "IAS_Manager", with the scene's values.
game::IAS_Manager& add_promo_manager(engine::Scene& s, const std::string& own_app_id,
                                     const PromoValues& values = {});

// Makes a built picture (a bare button of the scene's panels) a banner view: main banner `banner_id` or
// back-screen banner `banner_id`. The button's operation calls the view's FncBtnPress.
void make_banner_view(engine::GameObject& picture, int banner_id, bool backscreen);

// Points every promotion manager of the scene at another catalogue ("" leaves it without one).
void override_promo_catalogue(engine::Scene& s, const std::optional<std::string>& catalogue);

} // namespace scenes
