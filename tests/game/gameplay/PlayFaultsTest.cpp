// Faults found in play: an owned vehicle charged again, a refused get-in that still left the walker, the
// pause panel shown over running time, and the driving controls answering on foot.
#include "LevelFixture.h"

using namespace test_level;
using engine::Vec3;

namespace {

using PlayFaultsTest = LevelFixture;

TEST_F(PlayFaultsTest, BuyingAnOwnedVehicleNeverChargesAgain) {
    options.vehicle_records = 3;
    store->set_int("GameScore", 50000);
    store->set_int("BoughtVehicle0", 1); // as the menu writes it on every start
    store->set_int("BoughtVehicle1", 1);
    load();
    for (int owned : {0, 1}) {
        SCOPED_TRACE(owned);
        EXPECT_TRUE(L.vm->vehicleSetting[owned].Bought);
        L.vm->currentVehicleNumber = owned;
        L.vm->BuyVehicle();
        EXPECT_TRUE(L.sorry->active_self());
        EXPECT_EQ(store->get_int("GameScore"), 50000);
        L.vm->SorryPanel();
    }
    EXPECT_FALSE(L.vm->vehicleSetting[2].Bought);
    L.vm->currentVehicleNumber = 2;
    L.vm->BuyVehicle();
    EXPECT_FALSE(L.sorry->active_self());
    EXPECT_EQ(store->get_int("GameScore"), 30000);
    EXPECT_EQ(store->get_int("BoughtVehicle2"), 1);

    // Vehicle 0 is owned from the start, even before the menu has written its marker.
    store->delete_all();
    store->set_int("GameScore", 50000);
    load();
    L.vm->currentVehicleNumber = 0;
    L.vm->BuyVehicle();
    EXPECT_EQ(store->get_int("GameScore"), 50000);
}

TEST_F(PlayFaultsTest, GetInIsOfferedOnlyWithinReachAndARefusalLeavesThePlayerOnFoot) {
    load();
    L.gm->GarageClose();
    frames(1);
    EXPECT_TRUE(L.vm->get_in_offered()); // getting out is always offered
    L.vm->GetInCAR();
    ASSERT_FALSE(L.gm->PlayerIsInCar);
    frames(1);
    EXPECT_TRUE(L.get_in_button->active_self()); // beside the door

    L.walker->transform().set_position(L.cars[0]->transform().position() + Vec3(20.0f, 0.0f, 0.0f));
    frames(1);
    EXPECT_FALSE(L.vm->get_in_offered());
    EXPECT_FALSE(L.get_in_button->active_self());
    L.vm->GetInCAR(); // a tap that slipped through anyway
    EXPECT_FALSE(L.gm->PlayerIsInCar);
    EXPECT_TRUE(L.walker->active_self());
    EXPECT_TRUE(L.foot_ui->active_self());
    EXPECT_FALSE(L.drive_ui->active_self());

    L.walker->transform().set_position(L.cars[0]->transform().position() + Vec3(3.0f, 0.0f, 0.0f));
    frames(1);
    EXPECT_TRUE(L.get_in_button->active_self());
    L.vm->GetInCAR();
    EXPECT_TRUE(L.gm->PlayerIsInCar);
    EXPECT_FALSE(L.walker->active_self());
}

TEST_F(PlayFaultsTest, OnFootOnlyTheWalkingControlsAreLiveInAVehicleOnlyTheDrivingOnes) {
    load();
    L.gm->GarageClose();
    ASSERT_TRUE(L.drive_ui->active_self());
    L.vm->GetInCAR();
    EXPECT_TRUE(L.foot_ui->active_self());
    EXPECT_FALSE(L.drive_ui->active_self());
    frames(1);
    L.vm->GetInCAR();
    EXPECT_FALSE(L.foot_ui->active_self());
    EXPECT_TRUE(L.drive_ui->active_self());
}

TEST_F(PlayFaultsTest, BackOverThePausePanelClosesOnlyWhatItOpenedAndTimeStaysFrozen) {
    load();
    L.gm->GarageClose();
    frames(1);
    L.gm->PauseActive();
    press_back();
    EXPECT_TRUE(L.exit->active_self());
    frames(1);
    press_back();
    EXPECT_FALSE(L.exit->active_self());
    EXPECT_TRUE(L.pause->active_self());
    EXPECT_EQ(rt.time().time_scale, 0.0f); // "Paused" is shown, so time stands

    press_back();
    L.gm->NO_Button(); // declining to quit does not end the pause either
    EXPECT_TRUE(L.pause->active_self());
    EXPECT_EQ(rt.time().time_scale, 0.0f);

    L.gm->ResumeActive();
    EXPECT_FALSE(L.pause->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
}

} // namespace
