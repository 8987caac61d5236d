// Getting in and out: the walker appears at the door on the ground, getting in needs it close, and the
// follow camera is on exactly while the player drives.
#include "kit/VehicleEntry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/FollowCamera.h"
#include "kit/Walker.h"

#include <gtest/gtest.h>

using namespace engine;
using kit::FollowCamera;
using kit::VehicleEntry;
using kit::Walker;

namespace {

struct EntryFixture : ::testing::Test {
    Runtime rt{1};
    Scene& scene = rt.scene();
    GameObject& vehicle = scene.create("FireTruck");
    GameObject& walker_obj = scene.create("FPS_Player");
    GameObject& camera_obj = scene.create("VehicleCamera");
    VehicleEntry* entry = nullptr;
    Walker* walker = nullptr;
    FollowCamera* camera = nullptr;

    void SetUp() override {
        vehicle.transform().set_position_and_rotation(Vec3(10.0f, 0.6f, 20.0f), angle_axis(90.0f, kUp));
        walker = &walker_obj.add_component<Walker>();
        walker_obj.set_active(false); // the player starts in the vehicle
        camera = &camera_obj.add_component<FollowCamera>();
        camera->target = &vehicle.transform();
        entry = &vehicle.add_component<VehicleEntry>();
        entry->walker = &walker_obj;
        entry->camera = &camera_obj;
    }
    void add_ground() {
        scene.system<PhysicsWorld>();
        GameObject& ground = scene.create("Ground");
        ground.add_component<BoxCollider>(Vec3(200.0f, 1.0f, 200.0f));
        ground.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));
    }
};

TEST_F(EntryFixture, GettingOutPutsTheWalkerAtTheDoorFacingLikeTheVehicle) {
    walker->set_enabled(false); // the game may have disabled it behind a panel
    entry->get_out();
    EXPECT_FALSE(entry->player_inside());
    EXPECT_TRUE(walker_obj.active_in_hierarchy());
    EXPECT_TRUE(walker->enabled());
    EXPECT_FALSE(camera_obj.active_self());
    Vec3 door = vehicle.transform().transform_point(entry->door_offset);
    Vec3 at = walker_obj.transform().position();
    EXPECT_NEAR(at.x, door.x, 1e-4f);
    EXPECT_NEAR(at.z, door.z, 1e-4f);
    EXPECT_NEAR(at.y, 0.6f, 1e-4f); // no ground below: the vehicle's height
    EXPECT_NEAR(walker->yaw(), 90.0f, 1e-3f);
    EXPECT_NEAR(yaw_of(walker_obj.transform().forward()), 90.0f, 1e-3f);
}

TEST_F(EntryFixture, GettingOutOfATiltedVehicleStandsTheWalkerOnTheGround) {
    add_ground();
    vehicle.transform().set_rotation(quat_from_euler(Vec3(0.0f, 90.0f, 25.0f))); // on two wheels
    entry->get_out();
    Vec3 door = vehicle.transform().transform_point(entry->door_offset);
    Vec3 at = walker_obj.transform().position();
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    EXPECT_NEAR(at.x, door.x, 1e-4f);
    EXPECT_NEAR(at.z, door.z, 1e-4f);
    EXPECT_NEAR(walker->yaw(), 90.0f, 0.5f);
}

TEST_F(EntryFixture, GettingInNeedsTheWalkerWithinTheEnterRadius) {
    entry->get_out();
    rt.frame(0.02f);
    LogCapture logs;
    struct Case {
        float distance_from_vehicle;
        bool gets_in;
    };
    for (Case c : {Case{entry->enter_radius + 0.5f, false}, Case{20.0f, false},
                   Case{entry->enter_radius - 0.5f, true}}) {
        SCOPED_TRACE(c.distance_from_vehicle);
        walker_obj.transform().set_position(vehicle.transform().position() +
                                            Vec3(0, 0, c.distance_from_vehicle));
        EXPECT_EQ(entry->get_in(), c.gets_in);
        EXPECT_EQ(entry->player_inside(), c.gets_in);
        EXPECT_EQ(walker_obj.active_self(), !c.gets_in);
        EXPECT_EQ(camera_obj.active_self(), c.gets_in);
    }
    EXPECT_TRUE(logs.lines().empty()); // refusals are the game's to report

    // Back in, the camera sits behind the vehicle at once and follows it.
    EXPECT_EQ(camera->target.get(), &vehicle.transform());
    EXPECT_NEAR(distance(camera_obj.transform().position(), camera->desired_position()), 0.0f, 1e-3f);
    // Being in already is a success that changes nothing.
    EXPECT_TRUE(entry->get_in());
    EXPECT_FALSE(walker_obj.active_self());
}

TEST_F(EntryFixture, WithoutAWalkerGettingInAlwaysWorks) {
    entry->walker = nullptr;
    entry->set_inside(false);
    EXPECT_TRUE(entry->get_in());
    EXPECT_TRUE(entry->player_inside());
    entry->get_out(); // nothing to place; the camera still goes off
    EXPECT_FALSE(entry->player_inside());
    EXPECT_FALSE(camera_obj.active_self());

    // A destroyed walker reads as none.
    entry->walker = &walker_obj;
    scene.destroy(walker_obj);
    rt.frame(0.02f);
    EXPECT_TRUE(entry->get_in());
}

TEST_F(EntryFixture, TheWalkerThatGotOutWalksAwayAndComesBack) {
    add_ground();
    entry->get_out();
    walker->set_move(-1.0f, 0.0f); // walk backwards along the vehicle's heading, i.e. west
    rt.run_frames(100, 0.02f);
    EXPECT_FALSE(entry->get_in()); // about 8 m from the vehicle now
    walker->set_move(1.0f, 0.0f);
    rt.run_frames(75, 0.02f);
    EXPECT_TRUE(entry->get_in());
}

} // namespace
