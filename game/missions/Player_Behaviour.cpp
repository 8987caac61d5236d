// What the player's vehicle does on entering or staying in the city's trigger volumes.
#include "game/missions/Player_Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/core/Prefs.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "kit/TextAnimation.h"

#include <string>

namespace game {

namespace {

// Turns the player vehicle's trigger contacts into cash, mission starts, restart points and
// mission results. on_trigger_enter compares the other object's tag and name in a row of separate
// tests; start rings go on to the manager's open_intro, and finish points end in MissionResult.
// The pickup chain keeps its place in `check`, which StoryDirector sets back to 0 when mission 3
// starts. on_trigger_stay fills ArrestBar_Value, which GetawayDriver reads to decide when the car
// is caught. Cash works without a Mission_Manager; the mission parts need one.
void show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* g = obj.get()) g->set_active(on);
}

void set_flag(std::vector<bool>& flags, int i, bool on) {
    if (i >= 0 && i < static_cast<int>(flags.size())) flags[static_cast<std::size_t>(i)] = on;
}

// Gives null both for an index outside the list and for an entry with no object, so callers need
// only one test.
engine::GameObject* entry(const Mission_Manager::Objects& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

void brake(Mission_Manager& mm) {
    if (VehicleManager* vm = mm.VeH_manager.get()) vm->Stop_Current_Car();
}

} // namespace

void Player_Behaviour::on_trigger_enter(engine::Collider& other) {
    engine::GameObject& obj = other.game_object();
    const std::string& tag = obj.tag();
    const std::string name = obj.name(); // a copy: handlers below may switch the object off
    engine::log(tag);

    if (tag == "cash") {
        // Switched off as it is collected, so one pickup pays once.
        obj.set_active(false);
        // Reads the balance, adds 500 and stores it again; kCashDefault is the fallback for a
        // balance that was not stored before.
        Prefs::set_int(Prefs::kCash, Prefs::get_int(Prefs::kCash, Prefs::kCashDefault) + kCashPerPickup);
    }

    // The whole name has to match, so "MissionTrigger_12" would not start mission 1. This comes
    // before the manager check because mission_start logs a missing manager itself.
    for (int k = 1; k <= Mission_Manager::kMissionCount; ++k)
        if (name == "MissionTrigger_" + std::to_string(k)) mission_start(k);

    Mission_Manager* mm = Mission_Manager::instance.get();
    Mission_Panel_system* panels = Mission_Panel_system::instance.get();
    if (!mm) return; // nothing below means anything without the story missions

    // finish_point takes the index from 0, one less than the mission number in the name.
    if (name == "Finsih_point_Mission_1") finish_point(0);

    // Gets the name of whatever was touched; pickup_chain itself ignores names that are not the
    // current pickup.
    pickup_chain(name);

    if (name == "Mission_4_FinalPoint") {
        engine::log("testing mission 4 end");
        finish_point(3);
    }
    if (name == "Mission_5_FinalPoint") finish_point(4);

    if (name == "Mission 5 Finish point") {
        // The rope car to hide is chosen by the saved vehicle number, the same way
        // StoryDirector::started picks the one to show.
        const int vehicle = Prefs::get_int(Prefs::kCurrentVehicle);
        if (engine::GameObject* rope = entry(mm->Rope_Cars, vehicle))
            rope->set_active(false);
        else
            engine::log("CurrentVehicle " + std::to_string(vehicle) + " has no rope car to unhook");
        VehicleManager* vm = mm->VeH_manager.get();
        engine::Transform* car = vm ? vm->CurrentPlayer.get() : nullptr;
        // Child 0 is picked by position, and StoryDirector::started shows that same child, so the
        // order of the vehicle's children matters.
        if (car && car->child_count() > 0) car->child(0)->game_object().set_active(false);
        mm->MissionResult(true);
    }

    // Mission 6 does not use finish_point: it shows the complete panel directly and stops the
    // vehicle through the vehicle manager instead of by drag.
    if (name == "Finish_point_mission_6") {
        if (panels) show(panels->Drovik_canVas, false);
        show(mm->RainObject, false);
        if (panels) panels->ShowMissionCompletePanel();
        brake(*mm);
        mm->Mission6(false);
        mm->MissionResult(true);
    }

    if (name == "mission 5 check point 1") {
        obj.set_active(false);
        // If the list has no such entry, the earlier restart point stays in force.
        if (engine::GameObject* p = entry(mm->Mission5PointsToResetBiker, 0)) mm->RestartPointInMission = p;
    } else if (name == "mission 5 check point 2") {
        obj.set_active(false);
        if (engine::GameObject* p = entry(mm->Mission5PointsToResetBiker, 1)) mm->RestartPointInMission = p;
    }

    if (name == "mission 4 check point 1") {
        obj.set_active(false);
        if (engine::GameObject* p = entry(mm->Mission4PointsToResetBiker, 0)) mm->RestartPointInMission = p;
    } else if (name == "mission 4 check point 2") {
        // Entry 2, not 1, and the checkpoint stays where it is.
        if (engine::GameObject* p = entry(mm->Mission4PointsToResetBiker, 2)) mm->RestartPointInMission = p;
    }
}

void Player_Behaviour::mission_start(int k) {
    const int i = k - 1;
    if (k == 1) engine::log("Misison 1 Enter");
    Mission_Manager* mm = Mission_Manager::instance.get();
    if (!mm || !Mission_Panel_system::instance) {
        engine::log("MissionTrigger_" + std::to_string(k) + ": no story missions in this scene");
        return;
    }
    // One task at a time: a ring stays shut while a call rings or runs, and opens only for a vehicle that
    // drove into it, not one that was already standing in it.
    const bool may_open = mm->ring_may_open(i);
    // Reported even when the ring stays shut, and only after ring_may_open was asked, so that
    // answer reflects the state before this entry.
    mm->ring_entered(i);
    if (!may_open) {
        engine::log("MissionTrigger_" + std::to_string(k) + " is closed for now");
        return;
    }
    mm->open_intro(k);
}

// Shared ending of missions 1, 4 and 5, called with index 0, 3 and 4.
void Player_Behaviour::finish_point(int index) {
    Mission_Manager* mm = Mission_Manager::instance.get();
    if (!mm) return;
    if (engine::GameObject* car = PlayerCar.get()) VehicleHold::set_drag(&car->transform(), 5.0f);
    set_flag(mm->MissionComplete, index, true);
    set_flag(mm->MissionActive, index, false);
    show(mm->Drovik_Canvas, false);
    // Comes last, so the result is handled with the mission already marked complete and no longer
    // active.
    mm->MissionResult(true);
}

void Player_Behaviour::pickup_chain(const std::string& name) {
    Mission_Manager* mm = Mission_Manager::instance.get();
    if (!mm) return;
    auto& chain = mm->Misson1PickUpObj;
    const int size = static_cast<int>(chain.size());
    // `check` is the index of the one pickup that counts now. With check at 2, touching entry 2
    // hides it, moves check to 3 and shows entry 3. Past the end this is null, so further touches
    // do nothing until check is reset.
    engine::GameObject* current = entry(chain, check);
    if (!current || name != current->name()) return;

    current->set_active(false);
    ++check;
    if (check < size) {
        if (engine::GameObject* next = entry(chain, check)) next->set_active(true);
    }
    if (name == "FinalCheckPoint") {
        // Rewound so that the next run expects entry 0 again, which is shown below.
        check = 0;
        mm->MissionResult(true);
        if (engine::GameObject* first = entry(chain, 0)) first->set_active(true);
        // Entry 7 is the eighth object; a shorter chain has no such entry and nothing happens.
        if (engine::GameObject* last = entry(chain, 7)) last->set_active(false);
    } else if (check >= size) {
        // The chain ran out without its final checkpoint: it stops here rather than reading past its end.
        engine::log("Pickup chain ended at entry " + std::to_string(size - 1) +
                    " without \"FinalCheckPoint\"");
    }
}

void Player_Behaviour::on_trigger_stay(engine::Collider& other) {
    if (!other.game_object().compare_tag("Mission4Gangstercollider")) return;
    // Adds 50 units per second of contact, so a physics step of 0.02 s adds 1. There is no upper
    // limit here; GetawayDriver clamps the value when it draws the bar.
    if (Mission_Manager* mm = Mission_Manager::instance.get())
        mm->ArrestBar_Value += runtime().time().fixed_delta_time * kArrestRate;
}

} // namespace game
