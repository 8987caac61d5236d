// Draining, filling, the GO and done buttons and the refuel advert sequence.
#include "game/missions/Refuel_Script.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/MissionSignals.h"

#include <algorithm>

namespace game {

// Runs the fuel gauge as three states held in two flags: draining with both off, filling with
// refuelBool alone, and waiting for GO with both on. update moves thisAngleFUel and derives the
// clamped needle angle FuelX from it; the GO and done handlers clear the flags, so draining
// resumes from the refilled level. ShowLoading_Advert is called by the mission-complete button and
// gives the controls back either at once or after the advert.
engine::Ref<Refuel_Script> Refuel_Script::instance;

namespace {

GameManager* game_manager() {
    return GameManager::Instance.get();
}

void release_vehicle(const char* what) {
    GameManager* gm = game_manager();
    VehicleManager* vm = gm ? gm->Vehicle_instance.get() : nullptr;
    if (vm)
        vm->Start_Current_Car();
    else
        engine::log(std::string("Refuel_Script: no vehicle manager to release the vehicle after ") + what);
}

} // namespace

void Refuel_Script::awake() {
    // A later instance stays in the scene but does not replace the first.
    if (instance) return;
    instance = engine::Ref<Refuel_Script>(this);
}

void Refuel_Script::start() {
    // The refuelling panel takes the keyboard and the gamepad; it closes only through GO, so Back waits.
    if (engine::GameObject* g = RefuelPanel.get()) engine::ui::mark_modal(*g).on_back = [] {};
    if (engine::GameObject* g = LoadingAdvert.get()) engine::ui::mark_modal(*g).on_back = [] {};
}

void Refuel_Script::draw(const engine::Ref<engine::Image>& needle) const {
    if (engine::Image* img = needle.get()) {
        img->game_object().transform().set_local_euler_angles({0.0f, 0.0f, -FuelX});
    }
}

void Refuel_Script::update() {
    GameManager* gm = game_manager();
    // The gauge stands still during a mission or on foot, and that holds for filling as well as
    // draining.
    if (!gm || gm->IsMissionIsActive || !gm->PlayerIsInCar) return;
    const float dt = runtime().time().delta_time;
    if (!refuelBool) {
        // Loses 1 unit per second, so the starting 120 reaches -70 after about 190 seconds.
        thisAngleFUel -= dt;
        FuelX = std::clamp(thisAngleFUel, kEmpty, kFullDraining);
        draw(FuelNeedle);
    }
    // Filling further down adds fifty times what draining took, so the level is above the limit
    // again in the same frame and this block runs once per empty tank.
    if (thisAngleFUel <= kEmpty) {
        refuelBool = true;
        set_active(RefuelPanel, true);
        // A drag of 200 holds the vehicle in place while the tank fills.
        VehicleHold::set_drag(gm->Current_Player.get(), 200.0f);
        set_active(gm->miniMap, false);
    }
    if (refuelBool && !refuelBool2) {
        // Comes to 50 units per second, so filling from -70 to 69 takes about 2.8 seconds.
        thisAngleFUel += dt * 500.0f / 10.0f;
        FuelX = std::clamp(thisAngleFUel, kEmpty, kFullFilling);
        draw(FuelNeedle);
        draw(RefuelNeedle);
        // Lies just under kFullFilling, so GO appears as the needle gets to its end; refuelBool2
        // then stops the filling.
        if (thisAngleFUel > 69.0f) {
            refuelBool2 = true;
            set_active(Refuel_GO_BUTTON, true);
        }
    }
}

void Refuel_Script::Refuel_ToGamePlay() {
    engine::log("Testing GO Button");
    refuelBool = false;
    refuelBool2 = false;
    scene().signal<ShowLoadingAdvert>().emit();
    set_active(RefuelPanel, false);
    release_vehicle("GO");
    set_active(Refuel_GO_BUTTON, false);
}

// Differs from GO in that it sets the drag to 0 directly, without the vehicle manager, and sends
// no advert signal.
void Refuel_Script::RefeulDone() {
    engine::log("Testing GO Button 2");
    refuelBool = false;
    refuelBool2 = false;
    if (GameManager* gm = game_manager()) VehicleHold::set_drag(gm->Current_Player.get(), 0.0f);
    set_active(RefuelPanel, false);
    set_active(Refuel_GO_BUTTON, false);
}

void Refuel_Script::ShowLoading_Advert() {
    // With an advert loaded, the sequence does the cleanup after its waits; otherwise the lines
    // below do it right away.
    if (scene().signal<AdvertLoaded>().emit().loaded) {
        start_sequence(refuel_advert());
        return;
    }
    refuelBool = false;
    refuelBool2 = false;
    if (GameManager* gm = game_manager()) {
        VehicleHold::set_drag(gm->Current_Player.get(), 0.05f);
        set_active(gm->miniMap, true);
    }
}

engine::Sequence Refuel_Script::refuel_advert() {
    set_active(LoadingAdvert, true);
    co_await engine::wait_seconds(3.0f);
    co_await engine::wait_seconds(0.2f);
    set_active(LoadingAdvert, false);
    // Cleared only after the 3.2 seconds of waiting, when the advert panel is already hidden.
    refuelBool = false;
    refuelBool2 = false;
    release_vehicle("the refuel advert");
    if (GameManager* gm = game_manager()) set_active(gm->miniMap, true);
}

} // namespace game
