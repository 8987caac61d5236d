// The vehicle roster: placing the stored vehicle, unlocking and switching in the garage, the purchase copy
// and the operations on the current vehicle.
#include "LevelFixture.h"

using namespace test_level;
using engine::Vec3;

namespace {

using VehicleManagerTest = LevelFixture;

// Compares one component at a time, so a failure tells which axis is off. The default tolerance of
// 1e-3 allows for float rounding only; callers widen it where they need to, as expect_placed does
// with 0.05 for the vehicle's position.
void expect_near(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The vehicle is placed at the start point, published and followed by the minimap and the siren sound.
void expect_placed(const Level& L, int car) {
    SCOPED_TRACE("vehicle " + std::to_string(car + 1));
    // Exactly one of the four vehicles may be active. The other three are checked too, because a
    // switch that forgot to turn the old vehicle off would otherwise pass.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(L.cars[i]->active_self(), i == car) << i;
    // The current vehicle is held in three places, one in the roster and two in the scene
    // controller. They are compared by address, so a switch that updates only some of them fails
    // here.
    EXPECT_EQ(L.vm->CurrentPlayer.get(), &L.cars[car]->transform());
    EXPECT_EQ(L.gm->Current_Player.get(), &L.cars[car]->transform());
    EXPECT_EQ(L.gm->PlayerTransform.get(), &L.cars[car]->transform());
    expect_near(L.cars[car]->transform().position(), L.start->position(), 0.05f);
    EXPECT_NEAR(L.cars[car]->transform().euler_angles().y, 45.0f, 0.5f);
    EXPECT_EQ(L.map_view->get_target(), L.cars[car]);
    EXPECT_EQ(L.siren->transform().parent(), &L.cars[car]->transform());
    // The right parent alone is not enough. A siren moved to a new parent while keeping its world
    // position would carry an offset from the last vehicle, so the local offset must be zero as
    // well.
    expect_near(L.siren->transform().local_position(), Vec3(0.0f));
    expect_near(L.siren->transform().position(), L.cars[car]->transform().position());
}

// With nothing stored about vehicles, index 0 is placed and all three locks show. The stored
// counter of 7 only has to appear once in the log.
TEST_F(VehicleManagerTest, FirstStartPlacesVehicleOneAndOpensTheGarage) {
    store->set_int("Mission_Completed_Counter", 7);
    load();
    expect_placed(L, 0);
    EXPECT_EQ(log.count("7"), 1);
    EXPECT_TRUE(L.garage->active_self());
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    // The vehicle is held still behind the open garage by a drag of 250, the same value
    // Stop_Current_Car_Delay sets. Closing the garage brings it back to 0.
    EXPECT_EQ(L.body(0)->drag(), 250.0f);
    for (auto* lock : L.locks)
        EXPECT_TRUE(lock->active_self());
}

// car_Bought is a zero-based index into four vehicles, so 9 is out of range and index 0 is used
// instead. The message gives the stored index as it is but counts the placed vehicle from 1.
TEST_F(VehicleManagerTest, StoredChoiceOutOfRangePlacesVehicleOne) {
    store->set_int("car_Bought", 9);
    load();
    expect_placed(L, 0);
    EXPECT_EQ(log.count("car_Bought 9 names no vehicle; placing vehicle 1"), 1);
}

// Garage button, vehicle index, unlock marker and lock panel entry of the three paid vehicles.
struct PaidVehicle {
    // A lambda without captures converts to a plain function pointer, which lets one table hold
    // the button calls and one test loop press each of them.
    void (*button)(game::VehicleManager&);
    int index;
    const char* marker;
    // Index into L.locks, which does not follow the vehicle order: vehicle index 2 has lock 2,
    // while index 3 has lock 1.
    int lock;
};
const PaidVehicle kPaid[] = {
    {[](game::VehicleManager& vm) { vm.Car2(); }, 1, "car_1", 0},
    {[](game::VehicleManager& vm) { vm.Car3(); }, 2, "car_2", 2},
    {[](game::VehicleManager& vm) { vm.Car4(); }, 3, "car_3", 1},
};

// Each round traces one paid vehicle from 500 diamonds at a price of 300 down to 200. The new
// total has to agree in the store, in the controller's field and in the cash text.
TEST_F(VehicleManagerTest, UnlockTakesThePriceStoresTheChoiceAndClosesTheGarage) {
    for (const PaidVehicle& v : kPaid) {
        SCOPED_TRACE(v.marker);
        options.prices = {300, 300, 300};
        // Each round needs an empty store. A marker left from the round before would keep its lock
        // hidden and break the check that only this vehicle's lock is gone.
        store->delete_all();
        store->set_int("total_diamond_collected", 500);
        store->set_int("Mission_Completed_Counter", 4);
        load();
        // Counting starts after the load, so the 1 expected below belongs to the button press
        // alone.
        banner_shows = 0;
        v.button(*L.vm);
        EXPECT_EQ(store->get_int("total_diamond_collected"), 200);
        EXPECT_EQ(L.gm->total_diamond_collected, 200);
        EXPECT_EQ(L.cash->text, "200");
        EXPECT_EQ(store->get_int("car_Bought"), v.index);
        EXPECT_EQ(store->get_int(v.marker), 1);
        // The default of -1 tells a stored 0 from a missing key: the unlock has to write the zero,
        // not just remove the entry.
        EXPECT_EQ(store->get_int("Mission_Completed_Counter", -1), 0);
        EXPECT_EQ(L.gm->Mission_Completed_Counter, 4); // the field keeps the count loaded at start
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(L.locks[i]->active_self(), i != v.lock) << i;
        expect_placed(L, v.index);
        EXPECT_FALSE(L.garage->active_self());
        EXPECT_EQ(rt.time().time_scale, 1.0f);
        EXPECT_EQ(L.body(v.index)->drag(), 0.0f);
        EXPECT_FALSE(L.camera->active_self());
        EXPECT_EQ(banner_shows, 1);
    }
}

// The store is not cleared between rounds. That works because a refused unlock writes neither the
// choice nor the marker, and the diamonds are set anew each time.
TEST_F(VehicleManagerTest, TooFewDiamondsDoNothing) {
    struct Case {
        int diamonds;
    };
    for (Case c : {Case{300}, Case{299}, Case{0}}) { // exactly the price is not enough
        store->set_int("total_diamond_collected", c.diamonds);
        load();
        L.vm->Car2();
        EXPECT_EQ(store->get_int("total_diamond_collected"), c.diamonds);
        // Looks for the key itself, since reading the value could not tell a stored 0 from nothing
        // stored.
        EXPECT_FALSE(store->has_key("car_Bought"));
        EXPECT_FALSE(store->has_key("car_1"));
        expect_placed(L, 0);
        EXPECT_TRUE(L.garage->active_self());
        EXPECT_TRUE(L.locks[0]->active_self());
    }
}

// The first selection of vehicle index 2 costs 600, taking 1000 down to 400. The second finds it
// unlocked and must leave the 400 alone while still doing the full placing.
TEST_F(VehicleManagerTest, ReselectingAnUnlockedVehicleIsFreeAndPlacesItAgain) {
    store->set_int("total_diamond_collected", 1000);
    load();
    L.vm->Car3();
    EXPECT_EQ(store->get_int("total_diamond_collected"), 400);
    frames(5);
    // Moved far from the start point, so expect_placed can pass only if the second selection
    // really brings the vehicle back.
    L.cars[2]->transform().set_position(Vec3(-200.0f, 0.5f, 0.0f));
    L.gm->HomeActive();
    L.vm->Car3();
    EXPECT_EQ(store->get_int("total_diamond_collected"), 400);
    EXPECT_EQ(store->get_int("car_Bought"), 2);
    expect_placed(L, 2);
    EXPECT_FALSE(L.garage->active_self());
}

// The stored choice and the markers are independent. car_Bought decides which vehicle is placed,
// and each marker decides only its own lock; car_3 is missing here, so locks[1] is the one that
// stays.
TEST_F(VehicleManagerTest, RestartPlacesTheStoredVehicleAndHidesUnlockedLocks) {
    store->set_int("car_Bought", 2);
    store->set_int("car_1", 1);
    store->set_int("car_2", 1);
    load();
    expect_placed(L, 2);
    EXPECT_FALSE(L.locks[0]->active_self());
    EXPECT_TRUE(L.locks[1]->active_self());
    EXPECT_FALSE(L.locks[2]->active_self());
    EXPECT_TRUE(L.garage->active_self());
    EXPECT_EQ(L.vm->Car_1_Unlock, 1);
    EXPECT_EQ(L.vm->Car_2_unlock, 1);
    EXPECT_EQ(L.vm->Car_3_Unlock, 0);
}

// The marker alone makes the vehicle free. car_Bought is not stored here, so having once unlocked
// the vehicle is enough even if it was not the last one chosen.
TEST_F(VehicleManagerTest, StoredMarkerCountsAsUnlockedSoNoSecondCharge) {
    store->set_int("car_3", 1);
    store->set_int("total_diamond_collected", 5000);
    load();
    L.vm->Car4();
    EXPECT_EQ(store->get_int("total_diamond_collected"), 5000);
    EXPECT_EQ(store->get_int("car_Bought"), 3);
    expect_placed(L, 3);
}

TEST_F(VehicleManagerTest, VehicleOneIsFreeAndClearsTheCounterOnlyOnItsFirstSelection) {
    store->set_int("Mission_Completed_Counter", 3);
    store->set_int("total_diamond_collected", 1000);
    load();
    L.vm->Car1();
    EXPECT_EQ(store->get_int("Mission_Completed_Counter", -1), 0);
    EXPECT_EQ(store->get_int("car_Bought", -1), 0);
    expect_placed(L, 0);
    EXPECT_FALSE(L.garage->active_self());

    // Car2 costs 300 of the 1000 diamonds. It takes the siren and the current vehicle away from
    // index 0, so the next Car1 has a real switch to make.
    L.vm->Car2();
    // Written after Car2 because unlocking a paid vehicle also sets the stored counter to 0. The 5
    // must then survive the second selection of vehicle one.
    store->set_int("Mission_Completed_Counter", 5);
    L.vm->Car1();
    EXPECT_EQ(store->get_int("Mission_Completed_Counter"), 5);
    EXPECT_EQ(store->get_int("car_Bought", -1), 0);
    expect_placed(L, 0); // the siren came back with the switch
}

// ResetCar keeps the heading of 90 degrees, takes the roll of 90 back to 0 and adds 3 to the
// height, so y goes from 1 to 4 while x and z stay.
TEST_F(VehicleManagerTest, ResetCarStandsTheVehicleUpThreeMetresHigher) {
    load();
    L.gm->GarageClose();
    engine::Transform& car = L.cars[0]->transform();
    car.set_position(Vec3(5.0f, 1.0f, 7.0f));
    car.set_euler_angles(Vec3(0.0f, 90.0f, 90.0f)); // lying on its side
    L.vm->ResetCar();
    expect_near(car.euler_angles(), Vec3(0.0f, 90.0f, 0.0f), 1e-2f);
    expect_near(car.position(), Vec3(5.0f, 4.0f, 7.0f));
}

// PlayerHitwater works as a request that is used up. Without it the call leaves the vehicle where
// it is; with it the vehicle goes to the start point and the flag is cleared, so a further call
// would do nothing.
TEST_F(VehicleManagerTest, RespawnFromWaterOnlyWhenFlagged) {
    load();
    L.gm->GarageClose();
    engine::Transform& car = L.cars[0]->transform();
    car.set_position(Vec3(50.0f, 1.0f, 50.0f));
    L.vm->RespwanFromWater();
    expect_near(car.position(), Vec3(50.0f, 1.0f, 50.0f));

    L.vm->PlayerHitwater = true;
    L.vm->RespwanFromWater();
    EXPECT_FALSE(L.vm->PlayerHitwater);
    expect_near(car.position(), L.start->position());
    EXPECT_NEAR(car.euler_angles().y, 45.0f, 1e-2f);
    // The respawn leaves a small drag of 0.05, not the 0 that closing the garage gives.
    EXPECT_FLOAT_EQ(L.body(0)->drag(), 0.05f);
}

// The cases run one after another on the same body without a reload. The release comes last, so it
// has to bring the drag down from 250 to 0.
TEST_F(VehicleManagerTest, HoldingOperationsSetTheDrag) {
    load();
    L.gm->GarageClose();
    struct Case {
        void (*op)(game::VehicleManager&);
        float drag;
    };
    const Case cases[] = {{[](game::VehicleManager& vm) { vm.Stop_Current_Car(); }, 10.0f},
                          {[](game::VehicleManager& vm) { vm.Stop_Current_Car_Delay(); }, 250.0f},
                          {[](game::VehicleManager& vm) { vm.Start_Current_Car(); }, 0.0f}};
    for (const Case& c : cases) {
        c.op(*L.vm);
        EXPECT_EQ(L.body(0)->drag(), c.drag);
    }
}

TEST_F(VehicleManagerTest, PurchaseCopyChecksTheStoredScore) {
    struct Case {
        int score;
        bool bought_before;
        bool sorry;
        int score_after;
    };
    // The price is 20000. A score of 25000 leaves 5000 and 20001 leaves 1; exactly 20000 would
    // leave 0 and is raised to 1. A score of 19999 is refused and stays as it was.
    const Case cases[] = {
        {0, false, true, 0},                                     // no score: sorry
        {19999, false, true, 19999}, {25000, true, true, 25000}, // already owned: sorry
        {25000, false, false, 5000}, {20001, false, false, 1},   // never below 1
        {20000, false, false, 1},
    };
    options.vehicle_records = 2; // vehicle 0 is owned from the start, so the purchase is of vehicle 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        store->delete_all();
        // A score of 0 is not written at all, so that case stands for a player who has no score
        // entry yet.
        if (c.score) store->set_int("GameScore", c.score);
        if (c.bought_before) store->set_int("BoughtVehicle1", 1);
        load();
        L.gm->GarageClose();
        L.vm->currentVehicleNumber = 1;
        EXPECT_EQ(L.vm->vehicleSetting[1].Bought, c.bought_before);
        L.vm->BuyVehicle();
        EXPECT_EQ(L.sorry->active_self(), c.sorry);
        EXPECT_EQ(store->get_int("GameScore"), c.score_after);
        // The conditional binds more loosely than the or, so this reads as (owned before or not
        // refused) ? 1 : 0. The stored marker and the Bought field must agree on it.
        EXPECT_EQ(store->get_int("BoughtVehicle1"), c.bought_before || !c.sorry ? 1 : 0);
        EXPECT_EQ(L.vm->vehicleSetting[1].Bought, c.bought_before || !c.sorry);
        if (c.sorry) {
            // 2.9 s and then 0.2 s more bracket the three seconds, which leaves room for the frame
            // length. The garage is closed in this test, so game time is running.
            run_for(2.9);
            EXPECT_TRUE(L.sorry->active_self());
            run_for(0.2);
            EXPECT_FALSE(L.sorry->active_self());
        }
    }
}

// The purchase button sits in the garage, which is open with time frozen: the sorry panel still goes after
// 3 seconds.
TEST_F(VehicleManagerTest, SorryPanelHidesAfterThreeSecondsInTheFrozenGarage) {
    // 1/64 has an exact binary form, so 192 frames add up to 3 s without rounding error. The panel
    // can therefore be required to show after 191 frames and to be gone after one more.
    dt = 1.0f / 64.0f; // 3 s is exactly 192 frames
    load();
    ASSERT_TRUE(L.garage->active_self());
    ASSERT_EQ(rt.time().time_scale, 0.0f);
    L.vm->BuyVehicle(); // no score stored
    EXPECT_TRUE(L.sorry->active_self());
    frames(191);
    EXPECT_TRUE(L.sorry->active_self());
    frames(1);
    EXPECT_FALSE(L.sorry->active_self());
    EXPECT_EQ(rt.time().time_scale, 0.0f); // the garage is still up, time still frozen
}

// GetInCAR works as a toggle: the first press puts the walker out on foot and the next one brings
// the player back in. Each press adds one log line, which is used to count them.
TEST_F(VehicleManagerTest, GettingOutAndBackIn) {
    load();
    L.gm->GarageClose();
    L.vm->GetInCAR();
    EXPECT_EQ(log.count("GetIn/Out pressed"), 1);
    EXPECT_FALSE(L.gm->PlayerIsInCar);
    EXPECT_TRUE(L.foot_ui->active_self());
    EXPECT_TRUE(L.walker->active_self());

    // The flag is a second way to press the button. The next frame carries the press out and
    // clears the flag, so one request toggles once.
    L.vm->GEtIn = true;
    frames(1);
    EXPECT_FALSE(L.vm->GEtIn);
    EXPECT_EQ(log.count("GetIn/Out pressed"), 2);
    EXPECT_TRUE(L.gm->PlayerIsInCar);
    EXPECT_FALSE(L.foot_ui->active_self());
    EXPECT_FALSE(L.walker->active_self());
}

// WaterSpray_ON and Water_Spray_OFF swap the buttons at once but reach the hose on the next frame,
// hence the frame before each hose check. Only WaterSpray starts the jet without waiting for one.
TEST_F(VehicleManagerTest, WaterJetFollowsTheButtonsAndTheVehiclesHose) {
    // Enough for both switches below: index 2 costs 600 and index 1 costs 300, which leaves 100.
    store->set_int("total_diamond_collected", 1000);
    load();
    L.gm->GarageClose();
    L.vm->WaterSpray_ON();
    EXPECT_FALSE(L.spray_on->active_self());
    EXPECT_TRUE(L.spray_off->active_self());
    frames(1);
    EXPECT_TRUE(L.hoses[0]->is_playing());
    L.vm->Water_Spray_OFF();
    EXPECT_TRUE(L.spray_on->active_self());
    EXPECT_FALSE(L.spray_off->active_self());
    frames(1);
    EXPECT_FALSE(L.hoses[0]->is_playing());

    L.vm->WaterSpray(); // starts at once
    EXPECT_TRUE(L.hoses[0]->is_playing());
    L.vm->WaterSprayOFF();
    frames(1);
    EXPECT_FALSE(L.hoses[0]->is_playing());

    L.vm->Car3(); // carries a hose of its own
    EXPECT_EQ(L.vm->WaterHose.get(), L.hoses[2]);
    L.vm->WaterSpray_ON();
    frames(1);
    EXPECT_TRUE(L.hoses[2]->is_playing());
    L.vm->Car2(); // no hose: the last one stays, stopped with its vehicle
    EXPECT_EQ(L.vm->WaterHose.get(), L.hoses[2]);
    EXPECT_FALSE(L.hoses[2]->is_playing());
}

// Each press inverts Start_Seiran. The garage is still open here, so the button has to work while
// time is frozen.
TEST_F(VehicleManagerTest, SirenLightsButtonFlips) {
    load();
    L.vm->PoliceLight();
    EXPECT_TRUE(L.gm->Start_Seiran);
    L.vm->PoliceLight();
    EXPECT_FALSE(L.gm->Start_Seiran);
}

// A roster in a scene without a scene controller still places its vehicle and points the minimap at it.
TEST(VehicleManagerAlone, PlacesAndRetargetsTheMinimapWithoutAController) {
    engine::Runtime rt{5};
    rt.set_store(std::make_shared<engine::MemoryStore>());
    engine::LogCapture log;
    kit::Minimap* map = nullptr;
    engine::GameObject* car = nullptr;
    rt.register_scene(1, "roster only", [&](engine::Scene& s) {
        map = &s.create("MiniMapView").add_component<kit::Minimap>();
        car = &s.create("Vehicle1");
        // Starts inactive, so finding the vehicle active after the frame proves that the roster
        // turned it on.
        car->set_active(false);
        // The fields are filled after the component has been added, so the roster can place its
        // vehicle only if it reads them later than its own creation.
        auto& vm = s.create("VehicleManager").add_component<game::VehicleManager>();
        vm.CarsObjects.push_back(car);
        vm.MiniMap_Main = map;
    });
    rt.load_scene(1);
    rt.frame(0.02f);
    // The controller is reached through a static, which could outlive an earlier test. If one were
    // still registered, the rest would not test the case without a controller, so the test stops
    // here.
    ASSERT_EQ(game::GameManager::Instance.get(), nullptr);
    EXPECT_TRUE(car->active_self());
    EXPECT_EQ(map->get_target(), car);
    EXPECT_EQ(log.count("no scene controller to hand the vehicle to"), 1);
}

} // namespace

namespace {

// One roster with the showroom: a vehicle bought there is owned here (no diamonds taken), one unlocked here
// is owned there, "Buy with score" buys the picked locked card and drives it away, and only a vehicle with
// a water cannon shows the Water button.
TEST_F(VehicleManagerTest, TheGarageSharesItsRosterWithTheShowroom) {
    store->set_int("BoughtVehicle2", 1); // bought in the showroom
    store->set_int("total_diamond_collected", 50);
    store->set_int("GameScore", 25000);
    options.vehicle_records = 5;
    load();
    EXPECT_TRUE(L.vm->owned(2));
    EXPECT_FALSE(L.locks[2]->active_self()); // its lock panel (entry 2 lies over vehicle 3)
    L.vm->Car3();
    EXPECT_EQ(store->get_int("car_Bought"), 2);
    EXPECT_EQ(store->get_int("total_diamond_collected"), 50);

    // Too few diamonds for vehicle 2: the tap picks it for the purchase with score.
    L.gm->HomeActive();
    L.vm->vehicleSetting[1].price = 20000;
    L.vm->Car2();
    EXPECT_EQ(store->get_int("car_Bought"), 2);
    EXPECT_EQ(L.vm->currentVehicleNumber, 1);
    L.vm->BuyVehicle();
    EXPECT_EQ(store->get_int("BoughtVehicle1"), 1);
    EXPECT_EQ(store->get_int("GameScore"), 5000);
    EXPECT_EQ(store->get_int("car_Bought"), 1);
    EXPECT_FALSE(L.garage->active_self());   // driven away
    EXPECT_FALSE(L.spray_on->active_self()); // vehicle 2 carries no cannon: no Water button

    // Unlocked here with diamonds: the showroom's key says owned too.
    store->set_int("total_diamond_collected", 5000);
    L.vm->Car4();
    EXPECT_EQ(store->get_int("car_3"), 1);
    EXPECT_EQ(store->get_int("BoughtVehicle3"), 1);
    L.vm->Car1();
    EXPECT_TRUE(L.spray_on->active_self()); // the fire engine's cannon
}

} // namespace
