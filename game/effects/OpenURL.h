// Opens a web address from a button: the address goes to the system's browser (or store app); only http and
// https addresses are opened, any other is logged and refused.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace game {

class OpenURL : public engine::Behaviour {
  public:
    void OpenTab(std::string URL);
};

} // namespace game
