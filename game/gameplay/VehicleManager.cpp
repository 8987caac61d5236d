// The vehicle roster: placing the chosen vehicle, the garage's unlocks and switches, and the operations on
// the current vehicle.
#include "game/gameplay/VehicleManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Checked.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/core/Prefs.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/GameManager.h"
#include "kit/FollowCamera.h"
#include "kit/Minimap.h"
#include "kit/VehicleEntry.h"

#include <string>

namespace game {

namespace {

// The first particle system of that name below the vehicle, switched on or not.
engine::ParticleSystem* find_hose(engine::GameObject& vehicle) {
    // The visitor returns true to keep walking and false once a particle system is held, so the
    // walk ends at the first match. An object with the right name but no particle system leaves
    // the result null, and the search goes on past it.
    engine::ParticleSystem* found = nullptr;
    vehicle.visit_depth_first(true, [&](const engine::GameObject& g) {
        if (g.name() == VehicleManager::kHoseName) found = g.get_component<engine::ParticleSystem>();
        return found == nullptr;
    });
    return found;
}

kit::VehicleEntry* entry_of(engine::Transform* vehicle) {
    // A null vehicle gives a null entry, so callers can pass CurrentPlayer unchecked. An entry on
    // the vehicle itself wins over one on a child.
    if (!vehicle) return nullptr;
    if (auto* e = vehicle->game_object().get_component<kit::VehicleEntry>()) return e;
    return vehicle->game_object().get_component_in_children<kit::VehicleEntry>(true);
}

} // namespace

void VehicleManager::awake() {
    // Placement reads only the stored vehicle number, not the ownership flags, so it can run
    // before they are filled in below.
    place_stored_vehicle();

    // A stored marker also counts as unlocked for the garage buttons, so a vehicle paid for once is never
    // charged again after a restart.
    Car_1_Unlock = Prefs::get_int(Prefs::kCar1);
    Car_2_unlock = Prefs::get_int(Prefs::kCar2);
    Car_3_Unlock = Prefs::get_int(Prefs::kCar3);
    // Grown but never shrunk, and flags already set are kept. The Car methods index this list
    // directly, so they rely on it having been sized here first.
    if (Car_bougth.size() < kRosterSize) Car_bougth.resize(kRosterSize, false);
    if (Car_1_Unlock == 1) {
        // The lock panels are not in vehicle order: vehicle 1 has panel 0, vehicle 2 has panel 2
        // and vehicle 3 has panel 1. The lock_entry tables and the panel arguments of Car2 to Car5
        // follow the same mapping and must change together with it.
        hide_lock_panel(0);
        Car_bougth[1] = true;
    }
    if (Car_2_unlock == 1) {
        hide_lock_panel(2);
        Car_bougth[2] = true;
    }
    if (Car_3_Unlock == 1) {
        hide_lock_panel(1);
        Car_bougth[3] = true;
    }
    // One roster with the showroom: a vehicle bought there with score (or here, either way) is owned here.
    const int lock_entry[kRosterSize] = {-1, 0, 2, 1, 3};
    // Starts at 1 because vehicle 0 has no lock, which is what its -1 entry stands for. Vehicle 4
    // is also checked against its own marker here, as it has no block like the three above.
    for (int k = 1; k < kRosterSize; ++k)
        if (Prefs::get_int(Prefs::key(Prefs::kBoughtVehicle, k)) == 1 ||
            (k == 4 && Prefs::get_int(Prefs::kCar4) == 1)) {
            Car_bougth[static_cast<std::size_t>(k)] = true;
            hide_lock_panel(lock_entry[k]);
        }

    // The purchase records know what the player owns, so a purchase never charges an owned vehicle again;
    // vehicle 0 is owned from the start.
    for (int i = 0; i < static_cast<int>(vehicleSetting.size()); ++i)
        if (owned(i)) vehicleSetting[i].Bought = true;
    // Comes last because the card and lock texts depend on the ownership flags set above.
    refresh_garage();
}

// Two sources count: the flag held in memory and the stored purchase record. Either is enough, so
// a vehicle stays owned when only one of them knows about it. Negative numbers are never owned.
bool VehicleManager::owned(int k) const {
    if (k == 0) return true;
    if (k > 0 && k < static_cast<int>(Car_bougth.size()) && Car_bougth[static_cast<std::size_t>(k)])
        return true;
    return k > 0 && Prefs::get_int(Prefs::key(Prefs::kBoughtVehicle, k)) == 1;
}

namespace {

// Groups digits in threes from the right: a comma goes in wherever the number of digits still to
// write is a multiple of three. For 1234567 that is before index 1 (6 left) and index 4 (3 left),
// giving 1,234,567. The sign is put back at the end so it never counts as a digit.
std::string thousands(int n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

} // namespace

// Rebuilds the texts from the stored diamonds and score, not from the controller's copies.
// update() calls this every frame while the garage canvas is open, so a label is written only when
// its text differs.
void VehicleManager::refresh_garage() {
    const int diamonds = Prefs::get_int(Prefs::kTotalDiamondCollected);
    const int score = Prefs::get_int(Prefs::kGameScore);
    auto set = [](const engine::Ref<engine::Text>& label, const std::string& text) {
        if (engine::Text* t = label.get(); t && t->text != text) t->text = text;
    };
    set(wallet_text, "Diamonds: " + thousands(diamonds) + "    Score: " + thousands(score));
    const int lock_entry[kRosterSize] = {-1, 0, 2, 1, 3};
    for (int k = 0; k < kRosterSize; ++k) {
        const VehicleSetting* s =
            engine::in_range(vehicleSetting, k) ? &vehicleSetting[static_cast<std::size_t>(k)] : nullptr;
        const std::string name = s ? s->name : "Vehicle " + std::to_string(k + 1);
        // Diamond prices start with vehicle 1, so vehicle k uses slot k - 1. Score prices come
        // from the vehicle's own record at index k. A missing entry shows as 0.
        const int diamond_price = k > 0 && engine::in_range(Fire_truck_price, k - 1)
                                      ? Fire_truck_price[static_cast<std::size_t>(k - 1)]
                                      : 0;
        const int score_price = s ? s->price : 0;
        std::string card = name + "\n";
        if (k == 0)
            card += "free";
        else if (owned(k))
            card += "Owned";
        else
            card += thousands(diamond_price) + " diamonds\nor " + thousands(score_price) + " score";
        // Marks the vehicle that "Buy with score" would act on. It shows only on cards not yet
        // owned.
        if (k == currentVehicleNumber && !owned(k)) card += "\n(selected)";
        if (engine::in_range(card_texts, k)) set(card_texts[static_cast<std::size_t>(k)], card);
        if (k == 0 || owned(k)) continue;
        // What the locked card is short of, by either price.
        std::string lock;
        // Strictly more, matching the test in unlock_or_select: the balance must exceed the price.
        // With a price of 500 and 500 diamonds the card therefore asks for 500 + 1 - 500 = 1 more.
        // The score price may be met exactly.
        if (diamonds > diamond_price)
            lock = "Tap to unlock";
        else if (score >= score_price)
            lock = "Tap it, then\n\"Buy with score\"";
        else
            lock = "Need " + thousands(diamond_price + 1 - diamonds) + " diamonds\nor " +
                   thousands(score_price - score) + " score";
        const int e = lock_entry[k];
        if (engine::in_range(lock_texts, e)) set(lock_texts[static_cast<std::size_t>(e)], lock);
    }
}

// Puts the vehicle named by the stored number at the start point and points everything that
// follows the player at it. Callers that change vehicle must store the new number and retire the
// old vehicle first, since CurrentPlayer is overwritten here.
void VehicleManager::place_stored_vehicle() {
    IndexCar = Prefs::get_int(Prefs::kCarBought);
    if (!engine::ref_at(CarsObjects, IndexCar, [&] {
            return "car_Bought " + std::to_string(IndexCar) + " names no vehicle; placing vehicle 1";
        }))
        IndexCar = 0;

    // The previous vehicle's jet is stopped while WaterHose still refers to it; the reference may
    // be replaced below.
    if (auto* hose = WaterHose.get()) hose->stop();

    engine::GameObject* car = engine::ref_at(CarsObjects, IndexCar, "no vehicle to place");
    if (!car) return;
    car->set_active(true);
    if (auto* start_pose = startPoint.get())
        car->transform().set_position_and_rotation(start_pose->position(), start_pose->rotation());
    CurrentPlayer = &car->transform();

    // Only the fire engine carries a jet: the hose of the placed vehicle, when it has one, becomes the jet.
    if (auto* hose = find_hose(*car)) {
        WaterHose = hose;
        hose->stop();
    }

    // The controller may not have registered yet when it was added after the roster.
    GameManager* gm = GameManager::Instance.get();
    if (!gm) gm = scene().find_object_of_type<GameManager>();
    if (gm) {
        // The siren sound travels with the vehicle.
        if (auto* siren = gm->Police_SOund.get()) {
            // The siren is attached to the new vehicle and its local offset cleared, so it sits at
            // the vehicle's origin and not at an offset left from its last parent.
            siren->transform().set_parent(CurrentPlayer.get(), false);
            siren->transform().set_local_position(engine::Vec3(0.0f));
        }
        // Both references are filled in before the hand-over call, so the controller already knows
        // the new vehicle when it passes it to the traffic.
        gm->Current_Player = CurrentPlayer;
        gm->PlayerTransform = CurrentPlayer;
        gm->hand_vehicle_to_traffic();
    } else {
        engine::log("no scene controller to hand the vehicle to");
    }
    if (auto* map = MiniMap_Main.get()) map->set_target(car);
    // Vehicles without a water cannon show no Water button.
    has_cannon_ = find_hose(*car) != nullptr;
    // WaterHose can still name the previous vehicle's jet when this one has none. Clearing the
    // spray flag keeps update() from starting it again, and has_cannon_ makes both spray-on
    // methods refuse.
    if (!has_cannon_) SprayWater = false;
    set_active(Spray_buttonOn, has_cannon_);
    set_active(Spray_button_off, false);
}

void VehicleManager::start() {
    engine::log(std::to_string(Prefs::get_int(Prefs::kMissionCompletedCounter)));
    if (GameManager* gm = GameManager::Instance.get()) gm->HomeActive();
}

void VehicleManager::update() {
    // SprayWater is the wanted state and the jet is brought into line with it each frame. Methods
    // that only change the flag take effect here.
    if (auto* hose = WaterHose.get()) {
        if (SprayWater) {
            if (!hose->is_playing()) hose->play();
        } else if (hose->is_playing()) {
            hose->stop();
        }
    }
    // A one-shot request: the flag is cleared before acting, so one request toggles getting in or
    // out once.
    if (GEtIn) {
        GEtIn = false;
        GetInCAR();
    }
    if (GameManager* gm = GameManager::Instance.get();
        gm && gm->Garage_Canvus && gm->Garage_Canvus->active_self())
        refresh_garage();
    if (auto* button = get_in_button.get()) {
        bool offer = get_in_offered();
        if (button->active_self() != offer) button->set_active(offer);
    }
}

bool VehicleManager::get_in_offered() const {
    kit::VehicleEntry* entry = entry_of(CurrentPlayer.get());
    return entry && entry->within_reach();
}

void VehicleManager::GetInCAR() {
    engine::log("GetIn/Out pressed");
    kit::VehicleEntry* entry = entry_of(CurrentPlayer.get());
    if (!entry) return;
    GameManager* gm = GameManager::Instance.get();
    // On foot only the walking controls answer, in a vehicle only the driving ones.
    if (entry->player_inside()) {
        set_active(FPSCanvus, true);
        if (gm) {
            gm->PlayerIsInCar = false;
            set_active(gm->drovik_canvus, false);
        }
        entry->get_out();
    } else if (entry->get_in()) {
        if (gm) {
            gm->PlayerIsInCar = true;
            set_active(gm->drovik_canvus, true);
        }
        set_active(FPSCanvus, false);
    }
    // A refused get-in (the walker out of reach) changes nothing: the player stays on foot.
}

// Switches the old vehicle off and drops the reference. Without this, changing vehicles would
// leave the old one active in the scene beside the new one.
void VehicleManager::retire_current_vehicle() {
    if (engine::Transform* car = CurrentPlayer.get()) car->game_object().set_active(false);
    CurrentPlayer.reset();
}

void VehicleManager::GETNEWCAR() {
    // Time is set running again before the new vehicle is placed and the garage closed.
    runtime().set_time_scale(1.0f);
    place_stored_vehicle();
    if (kit::FollowCamera* cam = Drovik_camera.get()) cam->game_object().set_active(false);
    if (GameManager* gm = GameManager::Instance.get()) gm->GarageClose();
}

void VehicleManager::hide_lock_panel(int entry) {
    if (engine::in_range(Car_info_panel, entry)) set_active(Car_info_panel[entry], false);
}

// Vehicle 0 costs nothing. awake() does not set its flag, so the first pick normally takes the
// first branch, which also zeroes the stored mission counter; later picks only store the choice.
// Both then place the vehicle afresh at the start point.
void VehicleManager::Car1() {
    GameManager* gm = GameManager::Instance.get();
    const int counter = gm ? gm->Mission_Completed_Counter : 0;
    if (counter >= 0 && !Car_bougth[0]) {
        Prefs::set_int(Prefs::kMissionCompletedCounter, 0);
        Prefs::set_int(Prefs::kCarBought, 0);
        Car_bougth[0] = true;
    } else if (Car_bougth[0]) {
        Prefs::set_int(Prefs::kCarBought, 0);
    } else {
        return;
    }
    retire_current_vehicle();
    GETNEWCAR();
}

// The arguments are the vehicle number, its price slot (one less), its stored marker and its lock
// panel, which follows the lock_entry order.
void VehicleManager::Car2() {
    unlock_or_select(1, 0, Prefs::kCar1, 0);
}
void VehicleManager::Car3() {
    unlock_or_select(2, 1, Prefs::kCar2, 2);
}
void VehicleManager::Car4() {
    unlock_or_select(3, 2, Prefs::kCar3, 1);
}

void VehicleManager::Car5() {
    unlock_or_select(4, 3, Prefs::kCar4, 3);
}

// One tap on a garage card has three outcomes: buy with diamonds, switch to a vehicle already
// owned, or select the card for a purchase with score. The price slot must exist even for an owned
// vehicle, otherwise nothing happens.
void VehicleManager::unlock_or_select(int index, int price_slot, std::string_view marker, int panel) {
    if (!engine::check_index(Fire_truck_price, price_slot,
                             [&] { return "no price for vehicle " + std::to_string(index + 1); }))
        return;
    const int price = Fire_truck_price[price_slot];
    GameManager* gm = GameManager::Instance.get();
    // The stored balance is the one that counts, and the controller's copy is brought up to date
    // before it is compared with the price.
    int diamonds = Prefs::get_int(Prefs::kTotalDiamondCollected);
    if (gm) gm->total_diamond_collected = diamonds;

    if (diamonds > price && !Car_bougth[index]) {
        diamonds -= price;
        if (gm) {
            gm->total_diamond_collected = diamonds;
            if (auto* label = gm->CashShow.get()) label->text = std::to_string(diamonds);
        }
        Prefs::set_int(Prefs::kTotalDiamondCollected, diamonds);
        Prefs::set_int(Prefs::kMissionCompletedCounter, 0);
        // Must be stored before GETNEWCAR(), which reads this number back to decide which vehicle
        // to place.
        Prefs::set_int(Prefs::kCarBought, index);
        Prefs::set_int(marker, 1);
        // One roster: the showroom counts the vehicle as owned too.
        Prefs::set_int(Prefs::key(Prefs::kBoughtVehicle, index), 1);
        Car_bougth[index] = true;
        if (engine::in_range(vehicleSetting, index))
            vehicleSetting[static_cast<std::size_t>(index)].Bought = true;
        hide_lock_panel(panel);
        retire_current_vehicle();
        GETNEWCAR();
    } else if (Car_bougth[index]) {
        hide_lock_panel(panel);
        Prefs::set_int(Prefs::kCarBought, index);
        retire_current_vehicle();
        GETNEWCAR();
    }
    // Too few diamonds: the card is picked for "Buy with score", and its lock says what is missing.
    else
        currentVehicleNumber = index;
    refresh_garage();
}

// Starts the jet at once and leaves the buttons alone. WaterSpray_ON() instead swaps the two
// buttons and lets update() start the jet.
void VehicleManager::WaterSpray() {
    if (!has_cannon_) return;
    SprayWater = true;
    if (auto* hose = WaterHose.get()) hose->play();
}

void VehicleManager::WaterSprayOFF() {
    // The jet itself stops at the next update().
    SprayWater = false;
}

void VehicleManager::WaterSpray_ON() {
    if (!has_cannon_) return; // nothing to spray with
    SprayWater = true;
    set_active(Spray_buttonOn, false);
    set_active(Spray_button_off, true);
}

void VehicleManager::Water_Spray_OFF() {
    SprayWater = false;
    set_active(Spray_buttonOn, true);
    set_active(Spray_button_off, false);
}

void VehicleManager::PoliceLight() {
    if (GameManager* gm = GameManager::Instance.get()) gm->Start_Seiran = !gm->Start_Seiran;
}

// The three methods differ only in the drag they set: 10 slows the vehicle, 250 holds it much
// harder, and 0 lets it roll freely again.
void VehicleManager::Stop_Current_Car() {
    VehicleHold::set_drag(CurrentPlayer.get(), 10.0f);
}
void VehicleManager::Stop_Current_Car_Delay() {
    VehicleHold::set_drag(CurrentPlayer.get(), 250.0f);
}
void VehicleManager::Start_Current_Car() {
    VehicleHold::set_drag(CurrentPlayer.get(), 0.0f);
}

void VehicleManager::ResetCar() {
    engine::Transform* car = CurrentPlayer.get();
    if (!car) return;
    // Only the heading is kept. Pitch and roll go to zero, so an overturned vehicle is upright
    // again, and the lift of 3 gives it room to drop back onto its wheels.
    const float yaw = car->euler_angles().y;
    car->set_euler_angles(engine::Vec3(0.0f, yaw, 0.0f));
    car->set_position(car->position() + engine::Vec3(0.0f, 3.0f, 0.0f));
}

void VehicleManager::RespwanFromWater() {
    if (!PlayerHitwater) return;
    // Cleared before anything else, so one fall into the water is handled once even when there is
    // no vehicle to move.
    PlayerHitwater = false;
    engine::Transform* car = CurrentPlayer.get();
    if (!car) return;
    if (engine::Transform* start_pose = startPoint.get()) {
        car->set_position(start_pose->position());
        car->set_euler_angles(start_pose->euler_angles());
    }
    // Applied even without a start point, replacing whatever drag the vehicle was held with.
    VehicleHold::set_drag(car, 0.05f);
}

// Buys the selected vehicle with score. Unlike the diamond purchase it accepts a score equal to
// the price and leaves the stored mission counter alone.
void VehicleManager::BuyVehicle() {
    VehicleSetting* setting = engine::element_at(vehicleSetting, currentVehicleNumber, [&] {
        return "no vehicle record " + std::to_string(currentVehicleNumber) + " to buy";
    });
    if (!setting) return;
    VehicleSetting& s = *setting;
    // Like the menu's purchase, the score is the stored one.
    gameScore = Prefs::get_int(Prefs::kGameScore);
    // Ownership may have come from a diamond purchase or the showroom, so the record is brought up
    // to date before it is used to refuse a second charge.
    if (owned(currentVehicleNumber)) s.Bought = true;
    if (gameScore < s.price || s.Bought) {
        show_sorry(s.Bought ? "Owned already: tap a locked vehicle first"
                            : "Not enough score: " + thousands(s.price - gameScore) + " more needed");
        return;
    }
    Prefs::set_int(Prefs::key(Prefs::kBoughtVehicle, currentVehicleNumber), 1);
    gameScore -= s.price;
    // The remaining score never drops below 1: buying at 300 with exactly 300 leaves 0, which is
    // stored as 1.
    if (gameScore < 2) gameScore = 1;
    Prefs::set_int(Prefs::kGameScore, gameScore);
    s.Bought = true;
    // Bought here, it is the garage's too: unlocked and driven away at once.
    const int k = currentVehicleNumber;
    // Vehicle 0 and numbers without a vehicle object skip the switch. The purchase itself is
    // already stored by then.
    if (k > 0 && k < static_cast<int>(Car_bougth.size()) && engine::in_range(CarsObjects, k)) {
        Car_bougth[static_cast<std::size_t>(k)] = true;
        const int lock_entry[kRosterSize] = {-1, 0, 2, 1, 3};
        if (k < kRosterSize) hide_lock_panel(lock_entry[k]);
        Prefs::set_int(Prefs::kCarBought, k);
        retire_current_vehicle();
        GETNEWCAR();
    }
    refresh_garage();
}

void VehicleManager::show_sorry(const std::string& why) {
    if (engine::Text* t = sorry_text.get()) t->text = "Sorry! " + why;
    set_active(Sorry_panel, true);
    start_sequence(hide_sorry_panel_later());
}

void VehicleManager::SorryPanel() {
    set_active(Sorry_panel, false);
}

engine::Sequence VehicleManager::hide_sorry_panel_later() {
    // The deadline is in real time, so the panel's stay does not depend on the game's time scale.
    // It is copied into the condition, which is checked again until it holds.
    const double due = runtime().time().realtime_since_startup + kSorryPanelSeconds;
    co_await engine::wait_until([this, due] { return runtime().time().realtime_since_startup >= due; });
    SorryPanel();
}

} // namespace game
