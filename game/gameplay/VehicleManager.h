// The player's vehicles in a gameplay scene: places the vehicle chosen last time, runs the garage buttons
// that unlock and switch vehicles with diamonds, and the on-screen operations on the current vehicle
// (get in and out, water jet, siren, holding, putting it back on its wheels).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class ParticleSystem;
class Text;
} // namespace engine

namespace kit {
class FollowCamera;
class Minimap;
} // namespace kit

namespace game {

struct VehiclePower {
    float speed = 80.0f;
    float braking = 1000.0f;
    float nitro = 10.0f;
};

// A purchase record; the garage's purchase uses only price and Bought.
struct VehicleSetting {
    std::string name = "Vehicle 1";
    int price = 20000;
    engine::Ref<engine::GameObject> vehicle;
    engine::Ref<engine::GameObject> wheelSmokes;
    std::shared_ptr<engine::Material> ringMat;
    std::shared_ptr<engine::Material> smokeMat;
    engine::Ref<engine::Transform> rearWheels;
    VehiclePower vehiclePower;
    bool Bought = false;
};

class VehicleManager : public engine::Behaviour {
  public:
    // The water jet inside a vehicle is found by this object name when the vehicle is placed.
    static constexpr const char* kHoseName = "Hose_Water_Particles";
    // One roster with the menu's showroom: garage card Car(k + 1) is showroom vehicle k, "car_Bought" runs 0
    // to 4 and a vehicle bought through either price ("BoughtVehicle" + k) is owned in both places.
    static constexpr int kRosterSize = 5;
    // How long the sorry panel of the garage's purchase stays up.
    static constexpr double kSorryPanelSeconds = 3.0;

    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::GameObject> FPSCanvus;
    std::vector<engine::Ref<engine::GameObject>> CarsObjects;
    engine::Ref<engine::Transform> CurrentPlayer;
    engine::Ref<kit::FollowCamera> Drovik_camera;
    bool PlayerHitwater = false;
    engine::Ref<kit::Minimap> MiniMap_Main;
    int IndexCar = 0;
    int Car_1_Unlock = 0;
    int Car_2_unlock = 0;
    int Car_3_Unlock = 0;
    bool SprayWater = false;
    engine::Ref<engine::ParticleSystem> WaterHose;
    engine::Ref<engine::GameObject> Spray_buttonOn;
    engine::Ref<engine::GameObject> Spray_button_off;
    bool GEtIn = false;
    std::vector<bool> Car_bougth = std::vector<bool>(kRosterSize, false);
    engine::Ref<engine::GameObject> Sorry_panel;
    std::vector<VehicleSetting> vehicleSetting = std::vector<VehicleSetting>(1);
    int currentVehicleNumber = 0;
    std::vector<int> Fire_truck_price = {300, 600, 900, 1200};
    // Lock panels over the garage buttons: entry 0 = vehicle 2, entry 1 = vehicle 4, entry 2 = vehicle 3,
    // entry 3 = vehicle 5.
    std::vector<engine::Ref<engine::GameObject>> Car_info_panel;

    // Runtime hooks: on creation, first frame, every frame.
    void awake() override;
    void start() override;
    void update() override;

    void Car1();
    void Car2();
    void Car3();
    void Car4();
    void Car5();
    void GetInCAR();
    void WaterSpray();
    void WaterSprayOFF();
    void WaterSpray_ON();
    void Water_Spray_OFF();
    void PoliceLight();
    void Stop_Current_Car();
    void Stop_Current_Car_Delay();
    void Start_Current_Car();
    void ResetCar();
    void RespwanFromWater();
    void BuyVehicle();
    void SorryPanel();
    // Places the vehicle stored under "car_Bought" after a garage button retired the previous one.
    void GETNEWCAR();

    // Our own wiring: the get-in button of the on-foot controls, shown only while the vehicle is in reach.
    engine::Ref<engine::GameObject> get_in_button;
    // Whether getting in or out can happen now: always from inside, on foot only within the entry's reach.
    bool get_in_offered() const;

    int game_score() const { return gameScore; }

    // The garage's labels, kept up to date while it is open: each card's name with what it costs or that it
    // is owned, what a locked card is short of, the player's diamonds and score, and the sorry panel's
    // reason.
    std::vector<engine::Ref<engine::Text>> card_texts;
    std::vector<engine::Ref<engine::Text>> lock_texts; // by lock panel entry
    engine::Ref<engine::Text> wallet_text;
    engine::Ref<engine::Text> sorry_text;
    // Vehicle k is owned: bought in the garage or the showroom (vehicle 0 always).
    bool owned(int k) const;
    // Whether the vehicle placed now carries a water cannon (only then is the Water button shown).
    bool has_cannon() const { return has_cannon_; }
    void refresh_garage();

  private:
    void place_stored_vehicle();
    void retire_current_vehicle();
    void unlock_or_select(int index, int price, std::string_view marker, int panel);
    void show_sorry(const std::string& why);
    void hide_lock_panel(int entry);
    // The garage is open with time frozen, so the sorry panel's 3 seconds run on the unscaled clock.
    engine::Sequence hide_sorry_panel_later();

    int gameScore = 0;
    bool has_cannon_ = false;
};

} // namespace game
