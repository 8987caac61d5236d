// The "Reduce flashing" accessibility setting: stored with the other settings, off unless the player turns it
// on. On, the siren glows fade slowly instead of flashing and a knock's white screen flash is faint.
#pragma once

namespace game {

class FlashingSetting {
  public:
    static bool reduced();
    static void set_reduced(bool on);
};

} // namespace game
