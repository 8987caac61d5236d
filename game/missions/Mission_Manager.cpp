// The story missions' per-frame rules, set-ups, result, restart and reset point.
#include "game/missions/Mission_Manager.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/TaskGate.h"
#include "game/promo/IAS_Manager.h"
#include "kit/TextAnimation.h"

#include "engine/looks/Material.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

namespace game {

// Carries a story mission from its start ring to its result and back to its intro. open_intro
// notes the mission in n and holds the vehicle; a set-up method then clears the result latch and
// releases the vehicle; update applies the time and chase rules; MissionResult sets the latch, and
// on success pays and records the win for n. Method names and open_intro count missions from 1,
// while n and the vectors count from 0. Scene references may be empty and lists short, which is
// why the helpers below check for null and range.
engine::Ref<Mission_Manager> Mission_Manager::instance;

namespace {

void show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* g = obj.get()) g->set_active(on);
}

// Entry i of a scene array, or null when the array is too short.
engine::GameObject* entry(const Mission_Manager::Objects& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

void show_entry(const Mission_Manager::Objects& list, int i, bool on) {
    if (engine::GameObject* g = entry(list, i)) g->set_active(on);
}

// An index outside the list reads as false, so callers can pass n or a ring number unchecked;
// set_flag likewise ignores such an index.
bool flag(const std::vector<bool>& flags, int i) {
    return i >= 0 && i < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(i)];
}

void set_flag(std::vector<bool>& flags, int i, bool on) {
    if (i >= 0 && i < static_cast<int>(flags.size())) flags[static_cast<std::size_t>(i)] = on;
}

// Despite the callee's name the value is passed on unchanged: the set-ups send true and
// MissionResult sends false.
void minimap_points(bool on) {
    if (GameManager* gm = GameManager::Instance.get()) gm->MiniMap_PointsDisable(on);
}

} // namespace

// The first instance stays. A later one destroys its whole game object, not just this component.
void Mission_Manager::awake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        scene().destroy(game_object());
    }
}

void Mission_Manager::start() {
    invoke_repeating(&Mission_Manager::ResetIAS, 5.0f, 8.0f);
    // From here on Total_Coins is the working copy of the saved score; MissionResult writes it
    // back after a win.
    Total_Coins = Prefs::get_int(Prefs::kGameScore);
}

void Mission_Manager::update() {
    if (engine::Text* score = CashShow.get()) score->text = std::to_string(Total_Coins);

    // Mission 1: the 40-second limit, tested only while time is left.
    if (flag(MissionActive, 0) && TimeLeft > 0.0f) {
        TimeLeft -= runtime().time().delta_time;
        // Rounded to the nearest second with halves going to the even number: 12.5 shows 12 and
        // 13.5 shows 14. From half a second down the label already reads 0 while the mission still
        // runs.
        if (engine::Text* t = TimeTrailMission1Text.get())
            t->text = "Time Left:" + std::to_string(engine::round_half_even(TimeLeft));
        // The surrounding test needs time above zero, so the frame that crosses zero is the only
        // one to report the loss until TimeLeft is set again.
        if (TimeLeft <= 0.0f) MissionResult(false);
    }

    // Mission 2: the chase bar fills with the distance; more than 250 m behind loses.
    if (flag(MissionActive, 1)) {
        DistanceFinder(heliCopter.get());
        engine::Image* bar = HeliChase_SliderImage.get();
        // The factor makes the bar full exactly at kChaseLimit: 125 m gives 2 * 125 / 500 = 0.5,
        // 250 m gives 1, and anything beyond is clamped. The colour below follows the same
        // fraction, from green to red.
        if (bar) bar->fill_amount = engine::clamp01(2.0f * distance_Cal / 500.0f);
        if (distance_Cal > kChaseLimit) {
            engine::log("Mission Fail 1");
            // Clearing the flag stops this rule from firing again next frame. Setting
            // MissionComplete for the same mission is what makes Restart_Mission put the vehicle
            // back at RestartPoints[1].
            set_flag(MissionActive, 1, false);
            brake_vehicle();
            set_flag(MissionComplete, 1, true);
            MissionResult(false);
            show(start_Heli, true);
        }
        if (bar) bar->color = engine::lerp(engine::Color::green(), engine::Color::red(), bar->fill_amount);
    }

    // Missions 4 and 5 have a reset pose of their own in RestartPointInMission, so their button
    // takes the place of the ordinary one.
    if (flag(MissionActive, 3) || flag(MissionActive, 4)) {
        show(MissionResetpointButton, true);
        show(ResetBikeButton, false);
    }

    // Runs after the rules above, so a result given in this frame already counts as no running
    // mission when the rings are judged.
    update_rings();
}

// Keeps one bit per won mission in a saved number for each district. With missions 1 to 3 won the
// number is 7; winning mission 4 (index 3) adds 8 and gives 15; all six give 63, which unlocks the
// next district. A district below zero records nothing.
void Mission_Manager::record_district_win(int mission_index) {
    if (mission_index < 0 || mission_index >= kMissionCount || district < 0) return;
    const std::string key = Prefs::key(Prefs::kDistrictMissionsWon, district);
    const int before = Prefs::get_int(key);
    const int won = before | (1 << mission_index);
    // A replayed win leaves the number as it was and skips the write, but the unlock below is
    // still checked.
    if (won != before) Prefs::set_int(key, won);
    constexpr int kAll = (1 << kMissionCount) - 1;
    // The last district has no successor to unlock.
    if (won != kAll || district + 1 >= kDistrictCount) return;
    // The saved level only ever goes up here: completing an early district must not lock later
    // ones again.
    if (Prefs::get_int(Prefs::kCurrentLevelUnlocked) >= district + 1) return;
    Prefs::set_int(Prefs::kCurrentLevelUnlocked, district + 1);
    engine::log("All six missions of district " + std::to_string(district) + " won: district " +
                std::to_string(district + 1) + " unlocked");
}

bool Mission_Manager::running() const {
    // MissionResult leaves the MissionActive flags as they are, so the latch has to be tested
    // before them.
    if (result_given_) return false;
    for (bool on : MissionActive)
        if (on) return true;
    return false;
}

// Tests the vehicle's position in the ring's own axes, so a turned ring works too; height is
// ignored. A 12 by 6 box gives half sizes 6 and 3, and with the added room the vehicle counts as
// inside below 11 along x and 8 along z. Without a vehicle the answer is false, which lets
// update_rings arm the ring.
bool Mission_Manager::vehicle_inside(const engine::GameObject& ring) const {
    const VehicleManager* vm = VeH_manager.get();
    const engine::Transform* car = vm ? vm->CurrentPlayer.get() : nullptr;
    if (!car) return false;
    // The trigger box with room for the vehicle's own length round it.
    engine::Vec3 half(6.0f, 2.0f, 3.0f);
    if (const auto* box = ring.get_component<engine::BoxCollider>()) half = box->size() * 0.5f;
    const engine::Vec3 local = ring.transform().inverse_transform_point(car->position());
    constexpr float kRoom = 5.0f; // about half the longest vehicle
    return std::abs(local.x) < half.x + kRoom && std::abs(local.z) < half.z + kRoom;
}

void Mission_Manager::update_rings() {
    const bool open = TaskGate::rings_open();
    const bool story = running();
    for (std::size_t i = 0; i < MissionPoints.size() && i < ring_armed_.size(); ++i) {
        const engine::GameObject* ring = MissionPoints[i].get();
        // A running story mission disarms the rings but does not hide them; the hiding further
        // down depends on open alone.
        const bool live = ring && ring->active_in_hierarchy() && open && !story;
        // A ring is ready once the vehicle is seen outside it while it could open; a ring that was shut, or
        // that the vehicle stood in when it opened, waits for the vehicle to leave it.
        if (!live)
            ring_armed_[i] = false;
        else if (!vehicle_inside(*ring))
            ring_armed_[i] = true;
    }
    // Leaves when the rings already look right, so their parts are switched only on the frame the
    // gate changes.
    if (open == !rings_dimmed_) return;
    rings_dimmed_ = !open;
    // Shut: the beam and its light go out and the ring leaves the road. A dimmed copy of its yellow read as a
    // brown stain on the asphalt; the rings' dots stay on the maps.
    for (const auto& point : MissionPoints) {
        engine::GameObject* ring = point.get();
        if (!ring) continue;
        for (engine::Transform* child : ring->transform().children()) {
            engine::GameObject& part = child->game_object();
            if (part.name() == "Beam" || part.name() == "Ring") part.set_active(open);
        }
    }
}

// Arming is refreshed once per frame in update, so the gate is asked again here in case a task
// began since then. A ring number outside the list never opens.
bool Mission_Manager::ring_may_open(int i) const {
    if (!flag(ring_armed_, i)) return false;
    return TaskGate::rings_open() && !TaskGate::story_busy();
}

// Only disarms; update_rings arms the ring again once it sees the vehicle outside while the ring
// is live.
void Mission_Manager::ring_entered(int i) {
    set_flag(ring_armed_, i, false);
}

// Takes the mission number from 1. Without the panels it returns before changing anything, so the
// vehicle is not left held with no intro to read.
void Mission_Manager::open_intro(int k) {
    const int i = k - 1;
    Mission_Panel_system* panels = Mission_Panel_system::instance.get();
    if (!panels) {
        engine::log("MissionTrigger_" + std::to_string(k) + ": no mission panels in this scene");
        return;
    }
    show(panels->Drovik_canVas, false);
    show(panels->MissionPanel_canVas, true);
    if (i >= 0 && i < static_cast<int>(panels->MisisonPanels.size()))
        show(panels->MisisonPanels[static_cast<std::size_t>(i)], true);
    // The vehicle stays held until the mission's set-up method calls release_vehicle.
    brake_vehicle();
    if (k == 1) TimeLeft = kMission1Seconds;
    if (GameManager* gm = GameManager::Instance.get()) gm->IsMissionIsActive = true;
    set_flag(MissionTriggerBool, i, true);
    // MissionResult credits the win to n, and restart_with_intro reopens the intro for it.
    n = i;
    panels->PanelIndex = i;
    if (i >= 0 && i < static_cast<int>(MissionText.size()))
        if (kit::TextAnimation* title = MissionText[static_cast<std::size_t>(i)].get()) title->play();
    show(miniMap, false);
}

// The order matters: the fail panel's own step, then the restart that closes the panels and brings
// the start points back, then the placing, and the intro last, because Restart_Mission would close
// a panel opened before it.
void Mission_Manager::restart_with_intro(bool from_fail) {
    const int i = n;
    Mission_Panel_system* panels = Mission_Panel_system::instance.get();
    if (from_fail && panels) panels->MissionFail_Mathod();
    Restart_Mission();
    // Restart_Mission places the vehicle only for missions 1 and 2, and only when their
    // MissionComplete flag is set; this covers the rest.
    if (i >= 0 && i < static_cast<int>(RestartPoints.size()))
        place_vehicle_at(RestartPoints[static_cast<std::size_t>(i)]);
    ring_entered(i);
    open_intro(i + 1);
}

void Mission_Manager::ResetIAS() {
    if (IAS_Manager* promo = IAS_Manager::Instance.get()) {
        promo->ResetMainBanners();
        promo->ResetBackscreenBanners();
    }
}

void Mission_Manager::release_vehicle() {
    if (VehicleManager* vm = VeH_manager.get()) vm->Start_Current_Car();
}

void Mission_Manager::brake_vehicle() {
    if (VehicleManager* vm = VeH_manager.get()) vm->Stop_Current_Car();
}

void Mission_Manager::MissionResult(bool Check) {
    if (result_given_) {
        // A second finish of the same run (mission 5's two success triggers, a late failure rule).
        engine::log(std::string("Mission result ignored: the mission has already ended (") +
                    (Check ? "success" : "failure") + ")");
        return;
    }
    // Set before anything else is called, so a further result arriving during the steps below is
    // turned away and the reward cannot be paid twice in one run.
    result_given_ = true;

    show(MissionResetpointButton, false);
    show(ResetBikeButton, true);
    show(Drovik_Canvas, false);
    brake_vehicle();
    engine::log("Test Y dir is not off");
    show(CashPanel, true);
    if (engine::Text* score = CashShow.get()) score->text = std::to_string(Total_Coins);
    show(miniMap, true);
    minimap_points(false);

    Mission_Panel_system* panels = Mission_Panel_system::instance.get();
    if (!panels) engine::log("Mission_Manager: no mission panels to show the result on");
    if (Check) {
        if (panels) panels->ShowMissionCompletePanel();
        // The sum stops at the integer limit instead of wrapping to a negative score. The reward
        // is saved even when there are no panels to show it; the label catches up in the next
        // update.
        Total_Coins = engine::saturating_add(Total_Coins, kReward);
        Prefs::set_int(Prefs::kGameScore, Total_Coins);
        record_district_win(n);
    } else if (panels) {
        panels->ShowMission_FAIL_Panel();
    }
}

// With no vehicle or no pose it logs and leaves everything as it is, so callers may pass an empty
// reference.
void Mission_Manager::place_vehicle_at(const engine::Ref<engine::GameObject>& pose) {
    VehicleManager* vm = VeH_manager.get();
    engine::Transform* car = vm ? vm->CurrentPlayer.get() : nullptr;
    engine::GameObject* p = pose.get();
    if (!car || !p) {
        engine::log("Mission_Manager: no vehicle or start pose to place it at");
        return;
    }
    car->set_position(p->transform().position());
    car->set_euler_angles(p->transform().euler_angles());
    // Put down at rest, and not onto traffic: the cars that queued behind the vehicle while an intro was
    // read stand just where the start pose lies.
    if (auto* body = VehicleHold::body(car)) {
        // Moving the transform does not stop the body; without this the vehicle would carry its
        // old speed away from the start pose.
        body->set_velocity(engine::Vec3(0.0f));
        body->set_angular_velocity(engine::Vec3(0.0f));
    }
    if (GameManager* gm = GameManager::Instance.get()) gm->clear_traffic_at(car->position());
}

void Mission_Manager::Mission1() {
    // Opens the latch again; without it the result of this run would be ignored as a repeat of the
    // last one.
    start_run();
    set_flag(MissionActive, 0, true);
    release_vehicle();
    if (!RestartPoints.empty()) place_vehicle_at(RestartPoints[0]);
    // Restarts the full limit, as update only counts down and tests a time above zero.
    TimeLeft = kMission1Seconds;
    show_entry(MissionObjects, 0, true);
    show(CashPanel, false);
    show(miniMap, true);
    minimap_points(true);
}

void Mission_Manager::Mission2() {
    start_run();
    set_flag(MissionActive, 1, true);
    release_vehicle();
    show_entry(MissionObjects, 1, true);
    if (RestartPoints.size() > 1) place_vehicle_at(RestartPoints[1]);
    show(CashPanel, false);
    show(miniMap, true);
    minimap_points(true);
}

void Mission_Manager::Mission3() {
    start_run();
    if (RestartPoints.size() > 2) place_vehicle_at(RestartPoints[2]);
    VehicleManager* vm = VeH_manager.get();
    engine::Transform* car = vm ? vm->CurrentPlayer.get() : nullptr;
    // Measured after the placing above, so the heading runs from the start pose to the first
    // pick-up and replaces the pose's own.
    if (engine::GameObject* first = entry(Misson1PickUpObj, 0); car && first) {
        // Turned about the vertical only, so the vehicle stays on its wheels.
        engine::Vec3 to = first->transform().position() - car->position();
        to.y = 0.0f;
        // With the two almost on top of each other there is no direction to turn to, so the pose's
        // heading is kept.
        if (glm::length(to) > 1e-4f) car->set_euler_angles(engine::Vec3(0.0f, engine::yaw_of(to), 0.0f));
    }
    show_entry(MissionObjects, 2, true);
    release_vehicle();
    show(miniMap, false);
    show(CashPanel, false);
    minimap_points(true);
}

void Mission_Manager::Mission4() {
    start_run();
    // Remembered for ResetPointButton, which returns the vehicle here during the mission. If the
    // list is too short, the previous pose stays in use.
    if (RestartPoints.size() > 3) RestartPointInMission = RestartPoints[3];
    place_vehicle_at(RestartPointInMission);
    show_entry(MissionObjects, 3, true);
    release_vehicle();
    show(CashPanel, false);
    show(miniMap, false);
    minimap_points(true);
}

void Mission_Manager::Mission5() {
    start_run();
    // Replaces mission 4's pose, so the reset button follows the mission started last.
    if (RestartPoints.size() > 4) RestartPointInMission = RestartPoints[4];
    place_vehicle_at(RestartPointInMission);
    show_entry(MissionObjects, 4, true);
    release_vehicle();
    show(CashPanel, false);
    show(miniMap, false);
    minimap_points(true);
}

// Picks the drum layout by the saved vehicle number, counted from 0. The result points into this
// object, or is null for a number without a layout, which the caller must check.
const Mission_Manager::Objects* Mission_Manager::drum_placements(int vehicle) const {
    switch (vehicle) {
    case 0:
        return &Drum_positions;
    case 1:
        return &Drum_positon_Jeep02;
    case 2:
        return &Drum_positon_Jeep03;
    case 3:
        return &Drum_positon_Jeep04;
    case 4:
        return &Drum_positon_Jeep05;
    default:
        return nullptr;
    }
}

void Mission_Manager::Mission6(bool Called) {
    // A call with false only hides the drums, one for each entry of Drum_positions, and leaves the
    // run's state untouched.
    if (!Called) {
        for (std::size_t i = 0; i < Drum_positions.size(); ++i)
            show_entry(Mission6_drums, static_cast<int>(i), false);
        return;
    }
    start_run();
    const int vehicle = Prefs::get_int(Prefs::kCurrentVehicle);
    const Objects* placements = drum_placements(vehicle);
    if (!placements) engine::log("CurrentVehicle " + std::to_string(vehicle) + " has no drum placements");
    if (placements) {
        for (std::size_t i = 0; i < placements->size(); ++i) {
            engine::GameObject* spot = (*placements)[i].get();
            engine::GameObject* drum = entry(Mission6_drums, static_cast<int>(i));
            // Drums and spots are paired by index, so the shorter list decides: five spots and
            // three drums place three. An empty spot leaves its drum as it was.
            if (!spot || !drum) continue;
            drum->transform().set_position(spot->transform().position());
            drum->set_active(true);
        }
    }
    release_vehicle();
    show(Directional_Arrow, true);
}

// Swaps the two parents, so either the start points or the mission objects are shown; index picks
// the one object switched along with them.
void Mission_Manager::Misison_Objects(bool Active, int index) {
    show(MainParent_MissionPoints, !Active);
    show(Main_Parent_MissionObjects, Active);
    show_entry(MissionObjects, index, Active);
}

void Mission_Manager::DistanceFinder(engine::GameObject* ObjectChase) {
    VehicleManager* vm = VeH_manager.get();
    engine::Transform* car = vm ? vm->CurrentPlayer.get() : nullptr;
    // With either end missing, distance_Cal keeps its last value, and the chase rule in update
    // goes on using that.
    if (!car || !ObjectChase) return;
    distance_Cal = engine::distance(car->position(), ObjectChase->transform().position());
}

// Uses the pose last stored by Mission4 or Mission5; before either has run there may be none, and
// then the vehicle stays put.
void Mission_Manager::ResetPointButton() {
    place_vehicle_at(RestartPointInMission);
}

void Mission_Manager::ResetPlayerCar() {
    if (VehicleManager* vm = VeH_manager.get()) vm->ResetCar();
}

// Each MissionComplete flag is used up here, so a second call does not move the vehicle again for
// the same finish.
void Mission_Manager::Restart_Mission() {
    if (flag(MissionComplete, 0)) {
        if (!RestartPoints.empty()) place_vehicle_at(RestartPoints[0]);
        set_flag(MissionComplete, 0, false);
        set_flag(MissionTriggerBool, 0, false);
    }
    if (flag(MissionComplete, 1)) {
        if (RestartPoints.size() > 1) place_vehicle_at(RestartPoints[1]);
        set_flag(MissionComplete, 1, false);
    }
    if (Mission_Panel_system* panels = Mission_Panel_system::instance.get())
        panels->MissionComplete();
    else
        engine::log("Mission_Manager: no mission panels to close");
    Misison_Objects(false, 0);
}

// Shows the scene to match mission n's flag: while it is active the start points give way to its
// objects, otherwise all start points return and the mission objects go.
void Mission_Manager::MissionCalling() {
    if (flag(MissionActive, n)) {
        for (auto& p : MissionPoints)
            show(p, false);
        show_entry(Misson1PickUpObj, 0, true);
        show_entry(MissionObjects, n, true);
    } else {
        for (auto& p : MissionPoints)
            show(p, true);
        for (auto& o : MissionObjects)
            show(o, false);
    }
}

// Mission2Com undoes the swap of the two mission 2 points, but not the vehicle's release or the
// canvas.
void Mission_Manager::HumanMethod() {
    release_vehicle();
    show(Mission2FinalPoint, true);
    show(MissionPoint2Part1, false);
    show(Drovik_Canvas, true);
}

void Mission_Manager::Mission2Com() {
    show(Mission2FinalPoint, false);
    show(MissionPoint2Part1, true);
}

} // namespace game
