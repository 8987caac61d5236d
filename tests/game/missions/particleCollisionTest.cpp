// The fire-side water sensor: its frame log line and the budgets of the two building fires it governs.
#include "MissionScene.h"

#include "game/missions/particleCollision.h"

namespace missions_test {
namespace {

// The three fires hang under one block and start with a budget of 1500 particles each, so a drop
// in any of them can be read straight off max_particles().
class SensorTest : public MissionScene {
  protected:
    game::particleCollision* sensor = nullptr;
    ParticleSystem* building = nullptr;  // "missoin fire 2 building"
    ParticleSystem* building2 = nullptr; // "missoin fire 2 building 2"
    ParticleSystem* building1 = nullptr; // "missoin fire 2 building 1": not one of its names

    void SetUp() override {
        MissionScene::SetUp();
        GameObject& block = rt.scene().create("Tower block");
        building = &add_fire(block, "missoin fire 2 building", 1500);
        building2 = &add_fire(block, "missoin fire 2 building 2", 1500);
        building1 = &add_fire(block, "missoin fire 2 building 1", 1500);
        GameObject& holder = rt.scene().create("FireSensor");
        sensor = &holder.add_component<game::particleCollision>();
        // The null slot checks that an empty entry does no harm. The last fire's name begins with
        // the first one's full name, so a sensor that matched by prefix would lower it too and
        // fail the checks on building1.
        sensor->flame2 = {&building->game_object(), nullptr, &building2->game_object(),
                          &building1->game_object()};
    }
};

TEST_F(SensorTest, LogsItsLineEveryFrameAndCountsItsFiresOnTheFirst) {
    rt.run_frames(3, kFrame);
    EXPECT_EQ(logs.count("FireSensorFIre Fire HERE 134541"), 3);
    // INDEX equals the four slots of flame2, the null one included. It is read after three frames,
    // so a sensor that added its fires again each frame would show 12.
    EXPECT_EQ(sensor->INDEX, 4);
}

// Both lowered and lines describe a single hit; the test doubles them because it hits twice.
struct SensorCase {
    const char* name;
    const char* hitter;
    int lowered;
    std::vector<std::string> lines;
};

class SensorHitTest : public SensorTest, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SensorHitTest, OnlyTheHosesWaterLowersTheTwoBuildingFires) {
    const SensorCase& c = GetParam();
    GameObject& hitter = rt.scene().create(c.hitter);
    // The frame line is part of every frame; the hit adds its own lines.
    logs.clear();
    // The sensor is called directly with no frame run in between, so whatever is in the log comes
    // from these two hits.
    sensor->on_particle_collision(hitter);
    sensor->on_particle_collision(hitter);
    // For the hose this is 1500 - 2 * 5 = 1490; for the exhaust, lowered is 0 and the budget stays
    // at 1500.
    EXPECT_EQ(building->max_particles(), 1500 - 2 * c.lowered);
    EXPECT_EQ(building2->max_particles(), 1500 - 2 * c.lowered);
    EXPECT_EQ(building1->max_particles(), 1500);
    // The whole group is repeated rather than each line doubled, so the order within a hit is
    // checked as well.
    std::vector<std::string> twice = c.lines;
    twice.insert(twice.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(logs.lines(), twice);
    // It never puts a fire out or touches the shared flags.
    EXPECT_TRUE(building->is_playing());
    EXPECT_EQ(gm->Fire_Missionbools, std::vector<bool>(4, false));
    EXPECT_FALSE(game::CALLSYSTEM::JobDone);
}

INSTANTIATE_TEST_SUITE_P(
    Hitters, SensorHitTest,
    ::testing::Values(SensorCase{"Hose",
                                 "Hose_Water_Particles",
                                 5,
                                 {"FireSensorFIre Fire HERE 134541", "FIre Fire HERE buliding 1 ",
                                  "FIre Fire HERE building 2"}},
                      SensorCase{"OtherParticles", "Exhaust", 0, {"FireSensorFIre Fire HERE 134541"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorTest, ABuildingAlreadyOutStaysAtZero) {
    // The budget of 3 is smaller than the 5 one hit takes off, so plain subtraction would give -2.
    // The second hit then starts from zero and must stay there.
    building->set_max_particles(3);
    GameObject& hose = rt.scene().create("Hose_Water_Particles");
    sensor->on_particle_collision(hose);
    EXPECT_EQ(building->max_particles(), 0);
    sensor->on_particle_collision(hose);
    EXPECT_EQ(building->max_particles(), 0);
}

TEST_F(SensorTest, TheHosesParticlesHittingTheSensorLowerTheBuildings) {
    GameObject& wall = sensor->game_object();
    wall.add_component<engine::BoxCollider>(engine::Vec3(4.0f));
    open_jet(engine::Vec3(0.0f, 0.0f, -8.0f));
    run_for(1.0f);
    // How many particles reach the box is not fixed here, so the log supplies the number of hits
    // and the budgets are worked out from it: 20 hits would leave 1400. The sums hold up to 300
    // hits, where 1500 is used up.
    const int hits = logs.count("FIre Fire HERE buliding 1 ");
    EXPECT_GT(hits, 10);
    EXPECT_EQ(logs.count("FIre Fire HERE building 2"), hits);
    EXPECT_EQ(building->max_particles(), 1500 - 5 * hits);
    EXPECT_EQ(building2->max_particles(), 1500 - 5 * hits);
    EXPECT_EQ(building1->max_particles(), 1500);
}

} // namespace
} // namespace missions_test
