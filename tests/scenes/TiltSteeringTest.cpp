// The "Accel" control mode: the mouse across the window steers, only when that mode is stored.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/VehicleController.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

using namespace engine;

// Loads the city once per control mode, with the mode stored before the scene loads, and reads the
// steering of the vehicle chosen through Car1 after moving the pointer.
TEST(TiltSteering, TheMouseSteersOnlyInTheAccelMode) {
    for (const char* mode : {"Accel", "Buttons"}) {
        auto store = std::make_shared<MemoryStore>();
        store->set_string("ControlMode", mode);
        Runtime rt{2};
        rt.set_store(store);
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(1.0f / 60);
        ui::find_control("Car1")->press();
        rt.frame(1.0f / 60);
        auto* vc = game::GameManager::Instance->Current_Player->game_object()
                       .get_component<kit::VehicleController>();
        // The two positions lie on either side of 640: in Accel mode 1100 has to steer positive
        // and 200 must not, while in Buttons mode both leave the steering at zero.
        for (float x : {1100.0f, 200.0f}) {
            rt.input().queue_pointer({x, 360.0f});
            rt.frame(1.0f / 60);
            if (std::string(mode) == "Accel")
                EXPECT_EQ(vc->steer() > 0.0f, x > 640.0f) << x;
            else
                EXPECT_FLOAT_EQ(vc->steer(), 0.0f) << mode;
        }
    }
}
