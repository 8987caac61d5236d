// Opens a web address from a button: the address goes to the system's browser (or store app); only http and
// https addresses are opened, any other is logged and refused.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>
#include <string_view>

namespace game {

class OpenURL : public engine::Behaviour {
  public:
    // The game's own web page, behind the link on the controls help.
    static constexpr std::string_view kGamePage = "https://sirencity.games/";

    void OpenTab(std::string URL);
};

} // namespace game
